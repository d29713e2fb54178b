-- Reads the settings that examples/set_up_transmitter.lua sets, noted under
-- the names of its params and in the form it takes them, so that one
-- transmitter's read-back sets up the next ones:
--
--   vantiro --run examples/read_settings.lua --port COM1 --report golden.json
--   vantiro --run examples/set_up_transmitter.lua --params golden.json --port COM2 --port COM3
--
-- Written for the menu of the simulator's transmitter (vantiro-sim, or
-- vantiro --demo): MENU opens the menu on its first item, DOWN steps to the
-- next and wraps round at the end, MENU goes back to the measurement; row 1
-- names the item ("12 DAMPING"), row 2 shows its setting ("2.0 s").

local function trimmed(text)
  return text:match("^%s*(.-)%s*$")
end

local function to_measurement()
  for _ = 1, 3 do
    if trimmed(screen().row1):match("^PV") then return end
    press("MENU")
    next_screen()
  end
  wait_for{row1 = pattern"^PV"}
end

local function as_shown(row) return row end
local function number(row) return row:match("^([-+]?[%d.]+)") end

-- The param each menu item holds, and how to take its value from row 2.
local items = {
  ["11 UNIT"] = {"unit", as_shown},
  ["12 DAMPING"] = {"damping", number},
  ["21 RANGE LO"] = {"range_lo", number},
  ["22 RANGE HI"] = {"range_hi", number},
  ["31 TAG"] = {"tag", as_shown},
}
local wanted = 0
for _ in pairs(items) do wanted = wanted + 1 end

to_measurement()
press("MENU")
wait_for{row1 = pattern"^%d+ %S"}
local first = trimmed(screen().row1)
local found, count = 0, 0
repeat
  local shown = screen()
  local name = trimmed(shown.row1)
  local item = items[name]
  if item then
    local value = item[2](trimmed(shown.row2))
    if not value then fail(name .. " shows no value: " .. shown.row2) end
    note(item[1], value)
    found = found + 1
  end
  count = count + 1
  press("DOWN")
  shown = next_screen()
until trimmed(shown.row1) == first or count == 40

if found < wanted then fail("the menu showed " .. found .. " of the " .. wanted .. " settings") end
to_measurement()
