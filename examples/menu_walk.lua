-- A walk through the transmitter's menu that reads every setting it shows,
-- one noted value a setting, and leaves the instrument on its measurement.
--
--   vantiro --run examples/menu_walk.lua --port COM1
--
-- Written for the menu of the simulator's transmitter (vantiro-sim, or
-- vantiro --demo): MENU opens the menu on its first item, DOWN steps to the
-- next and wraps round at the end, MENU goes back to the measurement. Each
-- menu screen shows an item's number and name on row 1 ("12 DAMPING") and
-- its setting on row 2 ("2.0 s").

local function trimmed(text)
  return text:match("^%s*(.-)%s*$")
end

-- From wherever the instrument stands, to its measurement screen: MENU
-- leaves the menu and drops an edit.
local function to_measurement()
  for _ = 1, 3 do
    if trimmed(screen().row1):match("^PV") then return end
    press("MENU")
    next_screen()
  end
  wait_for{row1 = pattern"^PV"}
end

to_measurement()
press("MENU")
wait_for{row1 = pattern"^%d+ %S"}

local first = trimmed(screen().row1)
local count = 0
repeat
  local shown = screen()
  local number, name = trimmed(shown.row1):match("^(%d+) (.+)$")
  if not number then fail("not a menu item: " .. shown.row1) end
  note(number .. " " .. name, trimmed(shown.row2))
  count = count + 1
  press("DOWN")
  shown = next_screen()
until trimmed(shown.row1) == first or count == 40

if count == 40 then fail("the menu did not come round to " .. first .. " in 40 items") end
print(count .. " settings read")
to_measurement()
