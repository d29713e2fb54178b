#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. The
# layers under src/, lowest first, and what each may include besides itself:
#   platform  the operating system's services (nothing of the program's)
#   link      the protocol core (nothing of the program's)
#   settings  link, platform
#   serial    link, platform
#   demo      link, and the simulator's instrument model (sim/): the one
#             place where the program runs the simulator's code
#   session   link, settings, platform (Qt Core; no widget)
#   procedure session, link, settings, platform (Qt Core and Lua; no widget)
#   panel     procedure, session, link, settings, platform
#   app       everything, and the artwork
# The simulator and the artwork generator stand apart and include nothing
# from src/, but for the simulator's one rule of writing line bytes as text,
# which it shares with the panel's line trace, and the form of the program's
# pictures, which the generators write and the panel reads.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [platform]="platform"
  [link]="link"
  [settings]="settings link platform"
  [serial]="serial link platform"
  [demo]="demo link sim"
  [session]="session link settings platform"
  [procedure]="procedure session link settings platform"
  [panel]="panel procedure session link settings platform"
  [app]="app panel procedure session serial demo settings link platform"
)

status=0
while IFS= read -r file; do
  layer=${file#src/}
  layer=${layer%%/*}
  if [ -z "${allowed[$layer]+x}" ]; then
    echo "$file: folder src/$layer is not a known layer"
    status=1
    continue
  fi
  while IFS=: read -r line target; do
    dir=${target%%/*}
    [ "$dir" = "$target" ] && continue  # a header beside the file, or the artwork's
    if [[ " ${allowed[$layer]} " != *" $dir "* ]]; then
      echo "$file:$line: $layer includes $target"
      status=1
    fi
  done < <(grep -n '^#include "' "$file" | sed -E 's/^([0-9]+):#include "([^"]+)".*/\1:\2/')
done < <(find src -name '*.h' -o -name '*.cpp' | sort)

for dir in sim assets; do
  if grep -rnE '^#include "(platform|link|settings|serial|demo|session|procedure|panel|app)/' "$dir" |
    grep -vE '^sim/[^:]+:[0-9]+:#include "link/printable_bytes\.h"' |
    grep -vE '^assets/[^:]+:[0-9]+:#include "panel/picture_file\.h"'; then
    echo "$dir/ includes the program's headers"
    status=1
  fi
done

[ $status -eq 0 ] && echo "Layers: every include points down."
exit $status
