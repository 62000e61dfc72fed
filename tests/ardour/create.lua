-- Phase 1: a new session with one mono (or stereo) track that plays SC_FRAMES samples of
-- a region whose file the harness fills afterwards, the plug-in first on the
-- track with the values SC_VALUES and the automation SC_AUTOMATION; saved.
dofile(os.getenv("SC_LUA_DIR") .. "/common.lua")
local rate = tonumber(need("SC_RATE"))
local frames = tonumber(need("SC_FRAMES"))
start_engine(rate)
if create_session(need("SC_SESSION_DIR"), need("SC_SESSION_NAME"), rate) == nil then fail("create_session") end
if Session:nominal_sample_rate() ~= rate then fail("session rate " .. Session:nominal_sample_rate()) end

-- SC_TRACK_INPUTS 2 makes a stereo track (and a two-channel region).
local inputs = tonumber(os.getenv("SC_TRACK_INPUTS") or "1")
local tl = Session:new_audio_track(inputs, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
if tl:size() ~= 1 then fail("no track") end
local track = the_track()

-- A region of silence of the right length, made the only way the headless
-- interpreter can make one: a bounce of the empty track. Its file is
-- replaced by the test input before the next phase.
local region = track:bounce_range(0, frames, ARDOUR.InterThreadInfo(), track:main_outs(), false, "input")
if region:isnil() or region:length():samples() ~= frames then fail("input region") end
local ar = region:to_audioregion()
ar:set_fade_in_active(false)
ar:set_fade_out_active(false)
ar:set_envelope_active(false)
ar:set_scale_amplitude(1)
track:playlist():add_region(region, Temporal.timepos_t(0), 1, false, 0, 0, false)
say("INPUT " .. ar:source(0):to_filesource():path())
if ar:n_channels() > 1 then say("INPUT1 " .. ar:source(1):to_filesource():path()) end

-- In audio time: by default a plug-in's automation is kept in beats, whose
-- ticks put a step a few samples away from the sample it was written for.
local proc = ARDOUR.LuaAPI.new_plugin_with_time_domain(Session, need("SC_PLUGIN"),
  ARDOUR.PluginType[need("SC_PLUGIN_TYPE")], Temporal.TimeDomain.AudioTime, "")
if proc:isnil() then fail("plug-in not found: " .. need("SC_PLUGIN")) end
if track:add_processor_by_index(proc, 0, nil, true) ~= 0 then fail("add_processor_by_index") end
local insert = proc:to_insert()
say("PLUGIN " .. insert:plugin(0):name() .. " | " .. insert:plugin(0):maker())
say("STREAMS " .. insert:input_streams():n_audio() .. " " .. insert:output_streams():n_audio())

for i, v in pairs(parse_values(os.getenv("SC_VALUES"))) do
  if not ARDOUR.LuaAPI.set_plugin_insert_param(insert, i, v) then fail("set parameter " .. i) end
end

-- SC_AUTOMATION: "INDEX@SAMPLE=VALUE;..." in steps (discrete), so that each
-- value holds from exactly the sample given; every automated parameter
-- also gets a point at sample 0 holding its value before the first step.
-- Ardour keeps a parameter as a single-precision normalized value, so each
-- value is first put through Ardour and read back: the automation then
-- holds values that Ardour delivers unchanged, and the report says which.
local function through_ardour(i, v)
  if not ARDOUR.LuaAPI.set_plugin_insert_param(insert, i, v) then fail("set parameter " .. i .. " to " .. v) end
  return ARDOUR.LuaAPI.get_plugin_insert_param(insert, i)
end
local automated = {}
for i, at, v in string.gmatch(os.getenv("SC_AUTOMATION") or "", "(%d+)@(%d+)=([^;]+)") do
  i = tonumber(i)
  if automated[i] == nil then
    local ac = insert:to_automatable():automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, i), false)
    if ac:isnil() then fail("no automation control " .. i) end
    local before = ARDOUR.LuaAPI.get_plugin_insert_param(insert, i)
    automated[i] = { ac = ac, before = before, points = { { 0, through_ardour(i, before) } } }
  end
  table.insert(automated[i].points, { tonumber(at), through_ardour(i, tonumber(v)) })
end
-- SC_RAMP: "INDEX@FROM=V1:TO=V2", one parameter held at V1 up to sample
-- FROM and then linear to V2 at sample TO (Ardour's own interpolation).
-- Ardour hands a plug-in one value per bounce block (8192 samples), the
-- list's value at the block's end: those values, put through Ardour, are
-- reported as steps at the block ends, the form the harness reads.
local ramp_i, from, v1, to, v2 = string.match(os.getenv("SC_RAMP") or "", "^(%d+)@(%d+)=([^:]+):(%d+)=(.+)$")
if ramp_i ~= nil then
  ramp_i = tonumber(ramp_i)
  local ac = insert:to_automatable():automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, ramp_i), false)
  if ac:isnil() then fail("no automation control " .. ramp_i) end
  local before = ARDOUR.LuaAPI.get_plugin_insert_param(insert, ramp_i)
  local al = ac:alist()
  al:set_interpolation(Evoral.InterpolationStyle.Linear)
  al:add(Temporal.timepos_t(0), tonumber(v1), false, false)
  al:add(Temporal.timepos_t(tonumber(from)), tonumber(v1), false, false)
  al:add(Temporal.timepos_t(tonumber(to)), tonumber(v2), false, false)
  say(string.format("AUTO %d 0 %.9g", ramp_i, through_ardour(ramp_i, tonumber(v1))))
  for e = 8192, frames, 8192 do
    say(string.format("AUTO %d %d %.9g", ramp_i, e, through_ardour(ramp_i, al:eval(Temporal.timepos_t(e)))))
  end
  ARDOUR.LuaAPI.set_plugin_insert_param(insert, ramp_i, before)
  ac:set_automation_state(ARDOUR.AutoState.Play)
end

for i, a in pairs(automated) do
  ARDOUR.LuaAPI.set_plugin_insert_param(insert, i, a.before)
  local al = a.ac:alist()
  al:set_interpolation(Evoral.InterpolationStyle.Discrete)
  for _, p in ipairs(a.points) do
    al:add(Temporal.timepos_t(p[1]), p[2], false, false)
    say(string.format("AUTO %d %d %.9g", i, p[1], p[2]))
  end
  a.ac:set_automation_state(ARDOUR.AutoState.Play)
end

-- Values set from Lua reach the processor in the next process call, and
-- the session saves the processor's state: let a few cycles run first.
if not ARDOUR.LuaAPI.wait_for_process_callback(4, 5000) then fail("the engine does not run") end
report_params(insert)
Session:save_state("", false, false, false, false, false)
say("SAVED")
say("DONE")
os.exit(0)
