-- Phase 2: reopen the saved session, report what came back, then bounce the
-- track through the plug-in into SC_OUTPUT_NAME.wav. A bounce re-activates
-- a VST 3 plug-in (the block size changes); an LV2 one goes in as it is,
-- after the idle cycles since the session loaded. With SC_FRESH_NAME the
-- track is then bounced again into that file, after the steps that have
-- Ardour start any plug-in fresh for it (see below).
dofile(os.getenv("SC_LUA_DIR") .. "/common.lua")
local rate = tonumber(need("SC_RATE"))
local frames = tonumber(need("SC_FRAMES"))
start_engine(rate)
if load_session(need("SC_SESSION_DIR"), need("SC_SESSION_NAME")) == nil then fail("load_session") end
if Session:nominal_sample_rate() ~= rate then fail("session rate " .. Session:nominal_sample_rate()) end
local track = the_track()
local region
for r in track:playlist():region_list():iter() do region = r end
if region == nil then fail("no region") end
say(string.format("INPUT_PEAK %.9g", region:to_audioregion():maximum_amplitude(nil)))
local insert = the_plugin(track):to_insert()
report_params(insert)
say("LATENCY " .. insert:signal_latency() .. " " .. track:signal_latency())
say("CYCLE " .. Session:get_block_size())

local function bounce(key, name)
  local out = track:bounce_range(0, frames, ARDOUR.InterThreadInfo(), track:main_outs(), false, name)
  if out:isnil() then fail("bounce " .. name) end
  say(key .. " " .. out:to_audioregion():source(0):to_filesource():path())
  say(key .. "_CHANNELS " .. out:to_audioregion():n_channels())
  if out:to_audioregion():n_channels() > 1 then
    say(key .. "1 " .. out:to_audioregion():source(1):to_filesource():path())
  end
end
bounce("OUTPUT", need("SC_OUTPUT_NAME"))

-- Measured with Ardour 7.3: the insert's activation reaches the plug-in in
-- the first cycle that runs the insert, and an inactive track runs none,
-- while a bounce still runs it. So: the insert off, for a cycle (the
-- plug-in is deactivated); the track off, for a cycle (the engine leaves
-- it alone, and a cycle under way has finished); the insert on again. The
-- bounce's first block then activates the plug-in and runs it at once.
-- (Switching the insert off and on within one cycle does nothing; the
-- track's own switch resets its plug-ins, but a cycle under way can run
-- one after the reset.)
local fresh = os.getenv("SC_FRESH_NAME") or ""
if fresh ~= "" then
  insert:deactivate()
  if not ARDOUR.LuaAPI.wait_for_process_callback(2, 5000) then fail("the engine does not run") end
  track:set_active(false, nil)
  if track:active() then fail("the track stays active") end
  if not ARDOUR.LuaAPI.wait_for_process_callback(2, 5000) then fail("the engine does not run") end
  insert:activate()
  bounce("FRESH", fresh)
end
say("DONE")
os.exit(0)
