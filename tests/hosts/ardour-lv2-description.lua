-- The LV2 as Ardour reads its description, in Ardour's headless Lua interpreter (ardour7-lua) with
-- the dummy audio backend: the plug-in list files it under its class; the two switches are
-- toggles whose automation steps, and every value Ardour gives a switch (set by hand or played
-- from automation, on and off) reaches the plug-in, as the state the plug-in hands Ardour at each
-- save tells. From the environment:
--   TF_SESSION     folder of a new session (its name is the folder's last part)
--   TF_PLUGIN      the plug-in's URI
-- Prints "FAIL <why>" for each check that fails, then "DONE".

local folder = os.getenv ("TF_SESSION")
local name = folder:match ("([^/]+)/*$")
local uri = os.getenv ("TF_PLUGIN")
local rate = 48000

-- The switches by ID, with the attribute that holds them in the plug-in's state.
local switches = { HQ = "HQ", POWER = "Power" }

local function fail (why)
	print ("FAIL " .. why)
end

local function near (a, b)
	return a ~= nil and b ~= nil and math.abs (a - b) < 1e-4
end

local function seconds (s)
	return Temporal.timepos_t (math.floor (s * rate + 0.5))
end

-- The framework's base64 ("<size>." then 6 bits a character, least significant first).
local function juce_base64 (text)
	local alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
	local bytes, bits, count = {}, 0, 0
	for i = text:find ("%.") + 1, #text do
		bits = bits | ((alphabet:find (text:sub (i, i), 1, true) - 1) << count)
		count = count + 6
		while count >= 8 do
			bytes[#bytes + 1] = string.char (bits & 0xff)
			bits = bits >> 8
			count = count - 8
		end
	end
	return table.concat (bytes)
end

-- The plug-in's own value of a switch, from the newest state Ardour stored for it.
local function saved_value (attribute)
	local newest, newest_number
	local listing = io.popen ("ls -d '" .. folder .. "'/plugins/*/state* 2>/dev/null")
	for dir in listing:lines () do
		local number = tonumber (dir:match ("state(%d+)$"))
		if number and (not newest_number or number > newest_number) then
			newest, newest_number = dir, number
		end
	end
	listing:close ()
	if not newest then return nil end
	local file = io.open (newest .. "/state.ttl")
	if not file then return nil end
	local encoded = file:read ("a"):match (':StateString> "([^"]*)"')
	file:close ()
	if not encoded then return nil end
	return tonumber (juce_base64 (encoded):match (" " .. attribute .. '="([^"]*)"'))
end

local session

local function saved_after_a_while (attribute)
	ARDOUR.LuaAPI.usleep (300000)
	session:save_state ("", false, false, false, false, false)
	return saved_value (attribute)
end

if not AudioEngine:set_backend ("None (Dummy)", "", "") then
	fail ("no dummy backend")
	os.exit (1)
end
session = create_session (folder, name, 48000)
if not session then
	fail ("cannot create the session")
	os.exit (1)
end

local category
for info in ARDOUR.LuaAPI.list_plugins ():iter () do
	if info.unique_id == uri then category = info.category end
end
if category ~= "Distortion Plugin" then fail ("the plug-in list files it under " .. tostring (category)) end

local track = session:new_audio_track (1, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
local processor = ARDOUR.LuaAPI.new_plugin (session, uri, ARDOUR.PluginType.LV2, "")
if processor:isnil () then
	fail ("the plug-in is not found")
	os.exit (1)
end
track:add_processor_by_index (processor, 0, nil, true)
ARDOUR.LuaAPI.usleep (500000)

-- The plug-in's parameters by ID (a property's control is named after its URI).
local controls = {}
local automatable = processor:to_insert ():to_automatable ()
for param in automatable:all_automatable_params ():iter () do
	local control = automatable:automation_control (param, false)
	local id = control:name ():match ("^property%-" .. uri:gsub ("%p", "%%%0") .. ":(%u+)$")
	if id then controls[id] = control end
end
if not controls.LEVEL then fail ("no control for LEVEL") end

for id, control in pairs (controls) do
	local switch = switches[id] ~= nil
	if control:desc ().toggled ~= switch then
		fail (id .. (switch and " is not a toggle" or " is a toggle"))
	end
	local stepped = control:alist ():interpolation () == Evoral.InterpolationStyle.Discrete
	if stepped ~= switch then
		fail (id .. "'s automation " .. (stepped and "steps" or "does not step"))
	end
end

for id, attribute in pairs (switches) do
	local control = controls[id]
	if not control then
		fail ("no control for " .. id)
	else
		local default = control:desc ().normal
		local other = 1 - default

		-- By hand: over to the other value and back.
		for _, value in ipairs ({ other, default }) do
			control:set_value (value, PBD.GroupControlDisposition.NoGroup)
			local held = saved_after_a_while (attribute)
			if not near (held, value) then
				fail (string.format ("%s set to %g by hand: the plug-in holds %s", id, value, tostring (held)))
			end
		end

		-- Automation from the default to the other value at 3 s and back at 6 s steps where drawn,
		-- and the stepped value reaches the plug-in where the transport is put.
		local list = control:alist ()
		list:add (seconds (0), default, false, false)
		list:add (seconds (3), other, false, false)
		list:add (seconds (6), default, false, false)
		control:set_automation_state (ARDOUR.AutoState.Play)
		for _, case in ipairs ({ { 1.4, default }, { 1.6, default }, { 4.4, other }, { 4.6, other }, { 6.5, default } }) do
			local at, want = case[1], case[2]
			local drawn = list:eval (seconds (at))
			if not near (drawn, want) then
				fail (string.format ("%s's automation at %g s is %g, not %g", id, at, drawn, want))
			end
		end
		for _, case in ipairs ({ { 4.6, other }, { 1.6, default } }) do
			local at, want = case[1], case[2]
			session:request_locate (math.floor (at * rate), false, ARDOUR.LocateTransportDisposition.MustStop,
			                        ARDOUR.TransportRequestSource.TRS_UI)
			local held = saved_after_a_while (attribute)
			if not near (held, want) then
				fail (string.format ("%s played at %g s: the plug-in holds %s, not %g", id, at, tostring (held), want))
			end
		end
	end
end

close_session ()
print ("DONE")
