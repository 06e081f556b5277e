-- One step of a session round trip in Ardour's headless Lua interpreter (ardour7-lua), with the
-- dummy audio backend. The step, the session and the plug-in come from the environment:
--   TF_STEP        create | reopen
--   TF_SESSION     folder of the session (its name is the folder's last part)
--   TF_TYPE        VST3 | LV2 | none (create: a track with no plug-in, the source alone)
--   TF_PLUGIN      the plug-in's name (VST3) or URI (LV2)
--   TF_VALUES      "Name|ID=value;..." normalised (create); a VST3 control is found by its name,
--                  an LV2 one (a property) by the parameter's ID at the end of its URI
--   TF_WAIT_MS     how long the session runs before it is saved (reopen)
--   TF_SOURCE      optional (create): the name of a Lua DSP script that feeds the plug-in
-- It prints one line "VALUE <name>=<value>" for every parameter, as the plug-in holds it.

local step = os.getenv ("TF_STEP")
local folder = os.getenv ("TF_SESSION")
local name = folder:match ("([^/]+)/*$")
local plugin_types = { VST3 = ARDOUR.PluginType.VST3, LV2 = ARDOUR.PluginType.LV2, none = false }
local plugin_type = plugin_types[os.getenv ("TF_TYPE")]
if plugin_type == nil then
	print ("FAIL unknown plug-in type " .. tostring (os.getenv ("TF_TYPE")))
	os.exit (1)
end
local plugin_id = os.getenv ("TF_PLUGIN")

local function fail (why)
	print ("FAIL " .. why)
	os.exit (1)
end

local function wait_ms (ms)
	ARDOUR.LuaAPI.usleep (ms * 1000)
end

-- The plug-in's controls by name.
local function controls_of (insert)
	local result = {}
	local automatable = insert:to_automatable ()
	for param in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (param, false)
		if not control:isnil () then
			result[control:name ()] = { control = control, param = param }
		end
	end
	return result
end

local function print_values (insert)
	for control_name, entry in pairs (controls_of (insert)) do
		if entry.param:type () == ARDOUR.AutomationType.PluginAutomation then
			local value = ARDOUR.LuaAPI.get_plugin_insert_param (insert, entry.param:id (), false)
			print (string.format ("VALUE %s=%.6f", control_name, value))
		end
	end
end

local function find_insert (session)
	for route in session:get_routes ():iter () do
		local processor = route:nth_plugin (0)
		if not processor:isnil () then
			return processor:to_insert ()
		end
	end
	fail ("no plug-in in the session")
end

if not AudioEngine:set_backend ("None (Dummy)", "", "") then
	fail ("no dummy backend")
end

local session
if step == "create" then
	session = create_session (folder, name, 48000)
	if not session then fail ("cannot create the session") end
	local tracks = session:new_audio_track (1, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local track = tracks:front ()
	-- A new track as the user gets it: mono, with strict I/O.
	track:set_strict_io (true)
	local position = 0
	local source_name = os.getenv ("TF_SOURCE") or ""
	if source_name ~= "" then
		local source = ARDOUR.LuaAPI.new_luaproc (session, source_name)
		if source:isnil () then fail ("no source " .. source_name) end
		track:add_processor_by_index (source, position, nil, true)
		source:activate ()
		position = position + 1
	end
	if plugin_type then
		local processor = ARDOUR.LuaAPI.new_plugin (session, plugin_id, plugin_type, "")
		if processor:isnil () then fail ("the plug-in is not found") end
		track:add_processor_by_index (processor, position, nil, true)
		processor:activate ()
		-- As a user would: the plug-in shows up, then its knobs are turned.
		wait_ms (500)
		local controls = controls_of (processor:to_insert ())
		for control_name, id, value in string.gmatch (os.getenv ("TF_VALUES"), "([^|;]+)|([^=;]+)=([^;]+)") do
			local entry = controls[control_name] or controls["property-" .. plugin_id .. ":" .. id]
			if not entry then fail ("no control " .. control_name) end
			entry.control:set_value (tonumber (value), PBD.GroupControlDisposition.NoGroup)
		end
		wait_ms (1000)
		print_values (processor:to_insert ())
	else
		-- The same time for Ardour to connect the new track to the master bus.
		wait_ms (1500)
	end
elseif step == "reopen" then
	session = load_session (folder, name)
	if not session then fail ("cannot load the session") end
	wait_ms (tonumber (os.getenv ("TF_WAIT_MS") or "0"))
	print_values (find_insert (session))
else
	fail ("unknown step " .. tostring (step))
end

session:save_state ("", false, false, false, false, false)
close_session ()
print ("DONE")
