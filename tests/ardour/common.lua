-- Shared by the phase scripts: settings come from the environment (set by
-- host_suite.sh), results go to standard error as "KEY value" lines, which
-- the harness reads (Ardour buffers standard output and loses it on exit).

function say(...)
  local t = {}
  for i = 1, select("#", ...) do t[#t + 1] = tostring(select(i, ...)) end
  io.stderr:write(table.concat(t, " ") .. "\n")
  io.stderr:flush()
end

function need(name)
  local v = os.getenv(name)
  if v == nil or v == "" then say("FAIL missing setting " .. name); os.exit(1) end
  return v
end

function fail(msg) say("FAIL " .. msg); os.exit(1) end

function start_engine(rate)
  if AudioEngine:set_backend("None (Dummy)", "ardour", "") == nil then fail("no dummy backend") end
  AudioEngine:set_sample_rate(rate)
  AudioEngine:start(false)
end

function the_track()
  local r = Session:route_by_name("T")
  if r:isnil() then fail("no track T") end
  return r:to_track()
end

function the_plugin(track)
  local p = track:nth_plugin(0)
  if p:isnil() then fail("no plug-in on the track") end
  return p
end

-- "0=0.5,1=50" -> { [0]=0.5, [1]=50 }
function parse_values(text)
  local out = {}
  for i, v in string.gmatch(text or "", "(%d+)=([^,]+)") do out[tonumber(i)] = tonumber(v) end
  return out
end

function report_params(insert)
  local plug = insert:plugin(0)
  local n = 0
  while true do
    local id, ok = plug:nth_parameter(n, true)
    if not ok[2] or n >= plug:parameter_count() then break end
    if plug:parameter_is_input(id) and plug:parameter_is_control(id) then
      local v = ARDOUR.LuaAPI.get_plugin_insert_param(insert, n)
      say(string.format("PARAM %d %s %.9g", n, plug:parameter_label(id), v))
      local _, out = plug:get_parameter_descriptor(id, ARDOUR.ParameterDescriptor())
      local pd = out[2]
      say(string.format("RANGE %d %.9g %.9g %.9g", n, pd.lower, pd.upper, pd.normal))
    end
    n = n + 1
  end
end
