-- Phase 2: reopen the saved session, report what came back, then bounce the
-- track through the plug-in (a bounce starts from a freshly activated
-- plug-in) into SC_OUTPUT_NAME.wav.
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

local out = track:bounce_range(0, frames, ARDOUR.InterThreadInfo(), track:main_outs(), false, need("SC_OUTPUT_NAME"))
if out:isnil() then fail("bounce") end
say("OUTPUT " .. out:to_audioregion():source(0):to_filesource():path())
say("OUTPUT_CHANNELS " .. out:to_audioregion():n_channels())
say("DONE")
os.exit(0)
