-- Reopens the saved session and reports the plug-in's values; with
-- SC_PRESET_LOAD, then loads that preset (by its label) into the plug-in.
-- With SC_SAVE_AGAIN it saves the session at that point. With
-- SC_PRESET_SAVE, it then sets SC_PRESET_VALUES and saves the plug-in's
-- settings as a preset of that name.
dofile(os.getenv("SC_LUA_DIR") .. "/common.lua")
local rate = tonumber(need("SC_RATE"))
start_engine(rate)
if load_session(need("SC_SESSION_DIR"), need("SC_SESSION_NAME")) == nil then fail("load_session") end
local insert = the_plugin(the_track()):to_insert()
local plug = insert:plugin(0)
if not ARDOUR.LuaAPI.wait_for_process_callback(4, 5000) then fail("the engine does not run") end
report_params(insert)

local load = os.getenv("SC_PRESET_LOAD") or ""
if load ~= "" then
  local pr = plug:preset_by_label(load)
  if pr == nil or not pr.valid then fail("Ardour lists no preset " .. load) end
  say("PRESET_URI " .. pr.uri)
  if not plug:load_preset(pr) then fail("load_preset " .. load) end
  if not ARDOUR.LuaAPI.wait_for_process_callback(4, 5000) then fail("the engine does not run") end
  say("LOADED " .. load)
  for i = 0, 2 do
    say(string.format("PRESET_PARAM %d %.9g", i, ARDOUR.LuaAPI.get_plugin_insert_param(insert, i)))
  end
end

if (os.getenv("SC_SAVE_AGAIN") or "") ~= "" then
  Session:save_state("", false, false, false, false, false)
  say("SAVED")
end

local save = os.getenv("SC_PRESET_SAVE") or ""
if save ~= "" then
  -- SC_PRESET_VALUES: values set in Ardour before the preset is saved.
  for i, v in pairs(parse_values(os.getenv("SC_PRESET_VALUES"))) do
    if not ARDOUR.LuaAPI.set_plugin_insert_param(insert, i, v) then fail("set parameter " .. i) end
  end
  if not ARDOUR.LuaAPI.wait_for_process_callback(4, 5000) then fail("the engine does not run") end
  for i = 0, 2 do
    say(string.format("SET_PARAM %d %.9g", i, ARDOUR.LuaAPI.get_plugin_insert_param(insert, i)))
  end
  local pr = plug:save_preset(save)
  if pr == nil or not pr.valid or pr.uri == "" then fail("save_preset " .. save) end
  say("SAVED_PRESET " .. pr.uri)
end

say("DONE")
os.exit(0)
