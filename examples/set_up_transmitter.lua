-- Sets a transmitter up from the run's values and proves it by reading each
-- setting back from the display:
--
--   vantiro --run examples/set_up_transmitter.lua --port COM1 \
--     --set unit=bar --set range_lo=0 --set range_hi=2.5 --set damping=4 --set tag=TT-42
--
-- Every value is optional; what is not given is left as it is. The ranges
-- are in the unit the instrument shows, after the unit is set.
--
-- Written for the menu of the simulator's transmitter (vantiro-sim, or
-- vantiro --demo): the items "11 UNIT", "12 DAMPING", "21 RANGE LO",
-- "22 RANGE HI" and "31 TAG"; ENT edits an item, "SET" marks the edit on
-- row 1, "ERR" a value refused, ENT stores and MENU drops the edit. A
-- number's first digit replaces the old value; a choice steps with UP; a
-- tag's character under the cursor steps with UP, a digit writes itself, and
-- "." moves to the next place.

local function trimmed(text)
  return text:match("^%s*(.-)%s*$")
end

local function row1() return trimmed(screen().row1) end
local function row2() return trimmed(screen().row2) end

local function to_measurement()
  for _ = 1, 3 do
    if row1():match("^PV") then return end
    press("MENU")
    next_screen()
  end
  wait_for{row1 = pattern"^PV"}
end

-- To the menu item whose row 1 reads "NN NAME".
local function go_to(item)
  if not row1():match("^%d+ ") then
    to_measurement()
    press("MENU")
    wait_for{row1 = pattern"^%d+ %S"}
  end
  for _ = 1, 20 do
    if row1() == item then return end
    press("DOWN")
    next_screen()
  end
  fail("no menu item " .. item)
end

-- Opens the item's edit: row 1 carries the edit's mark.
local function edit(item)
  go_to(item)
  press("ENT")
  wait_for{row1 = pattern("^" .. item .. "%s+SET$")}
end

-- Stores the edit; a value refused ends the procedure, saying which.
local function store(item, value)
  press("ENT")
  local shown = next_screen()
  if trimmed(shown.row1):match("ERR$") then
    press("MENU")
    fail(item .. " refused " .. value)
  end
  wait_for{row1 = item}
end

local function set_choice(item, value)
  edit(item)
  for _ = 1, 20 do
    if row2() == value then
      store(item, value)
      return
    end
    press("UP")
    next_screen()
  end
  press("MENU")
  fail(item .. " offers no " .. value)
end

local function set_number(item, value)
  edit(item)
  type(value)
  store(item, value)
end

-- The number row 2 shows, whatever unit follows it.
local function shown_number()
  return tonumber(read(2, "^(%-?[%d.]+)"))
end

local function check_number(item, value)
  go_to(item)
  local shown = shown_number()
  if math.abs(shown - tonumber(value)) > 1e-6 * math.max(1, math.abs(shown)) then
    fail(item .. " reads " .. row2() .. ", not " .. value)
  end
  note(item, row2())
end

-- The character under the cursor, stepped to with UP.
local function step_to(wanted)
  for _ = 1, 64 do
    local shown = screen()
    if shown.row2:sub(shown.cursor, shown.cursor) == wanted then return end
    press("UP")
    next_screen()
  end
  press("MENU")
  fail("the tag takes no " .. (wanted == " " and "space" or wanted))
end

-- A tag, place by place: digits are typed (which moves on by itself); any
-- other character is stepped to. What the old tag held after it is stepped
-- to spaces.
local function set_tag(tag)
  edit("31 TAG")
  for place = 1, #tag do
    local wanted = tag:sub(place, place)
    if wanted:match("%d") then
      type(wanted)
    else
      step_to(wanted)
      press(".")
      next_screen()
    end
  end
  for _ = 1, 20 do
    local shown = screen()
    if shown.row2:sub(shown.cursor):match("^%s*$") then break end
    step_to(" ")
    press(".")
    next_screen{timeout = 1.5}
  end
  store("31 TAG", tag)
end

local lo, hi = params.range_lo, params.range_hi
if params.unit then set_choice("11 UNIT", params.unit) end
if params.damping then set_number("12 DAMPING", params.damping) end
-- The low end stays below the high end at every step: the one that moves
-- away from the other goes first.
if hi then
  go_to("21 RANGE LO")
  local old_lo = shown_number()
  if lo and tonumber(hi) <= old_lo then
    set_number("21 RANGE LO", lo)
    lo = nil
  end
  set_number("22 RANGE HI", hi)
end
if lo then set_number("21 RANGE LO", lo) end
if params.tag then set_tag(params.tag) end

-- Everything asked for, read back.
if params.unit then
  go_to("11 UNIT")
  if row2() ~= params.unit then fail("UNIT reads " .. row2() .. ", not " .. params.unit) end
  note("11 UNIT", row2())
end
if params.damping then check_number("12 DAMPING", params.damping) end
if params.range_lo then check_number("21 RANGE LO", params.range_lo) end
if params.range_hi then check_number("22 RANGE HI", params.range_hi) end
if params.tag then
  go_to("31 TAG")
  if row2() ~= params.tag then fail("TAG reads " .. row2() .. ", not " .. params.tag) end
  note("31 TAG", row2())
end
to_measurement()
