#!/usr/bin/env bash
# host_suite.sh CASE [RATE]: one case of the host suite, the built bundle in
# Ardour 7 driven headless (ardour7-lua with the dummy audio backend).
#
#   scan        the scanner's cache, and the parameters as a session sees them
#   impulse     an impulse through Rate/Amount/Feedback set in Ardour, saved,
#               reopened and bounced: the processor's state in the session is
#               the one sweepcomb-render makes of the same values, and the
#               bounce is, bit for bit, that state restored, run idle and
#               activated again (what Ardour does) rendered through the bundle,
#               and sweepcomb-render's render of the same values
#   automation  noise, with steps and a linear ramp written into the session
#               as automation, bounced: bit for bit sweepcomb-render's
#               automation with the parameter timing Ardour uses
#   reload      values saved in one process come back in others, through the
#               12-byte state Ardour keeps in the session file
#   preset      a .vstpreset from sweepcomb-render loads in Ardour, and one
#               Ardour saves loads in sweepcomb-render
#   lv2         Ardour lists the LV2 plug-in and holds the values of a VST 3
#               session exactly; started fresh, the LV2 plug-in's bounce is
#               the VST 3 bounce bit for bit; bounced as it comes (not
#               re-activated), it is the bundle after N samples of silence
#   stereo      the stereo bundle inserted on a stereo track with all six
#               continuous controls set, saved, reopened and bounced: the
#               bounce is, channel by channel and bit for bit, the session's
#               state restored, run idle and activated again through the
#               bundle; saved again after reloading, the state is the same
#
# Environment (set by CMake): SC_BUNDLE, SC_STEREO_BUNDLE, SC_LV2_BUNDLE,
# SC_HOSTTOOL, SC_RENDER, SC_LUA_DIR.
# To try the suite itself: SC_KEEP=1 keeps the work folder; SC_PLUGIN and
# SC_PLUGIN_TYPE=LV2 with SC_TRY_VALUES put one of Ardour's own plug-ins in
# the session; SC_TRY_AUTOMATION and SC_TRY_RAMP replace the automation.
# Every Ardour process runs in a temporary HOME, under a time limit, one
# process per phase (closing a session inside one process can hang).
set -uo pipefail
case_name=${1:?case}
rate=${2:-48000}
limit=${SC_ARDOUR_TIMEOUT:-120}
plugin_name="Dravenholt flanger example"
stereo_name="Dravenholt flanger example (stereo)"
vendor="Vormaxel"

work=$(mktemp -d "${TMPDIR:-/tmp}/sweepcomb-ardour.XXXXXX")
cleanup() { [ -n "${SC_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"; }
trap cleanup EXIT
export HOME=$work/home
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME VST3_PATH
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
ln -s "$SC_BUNDLE" "$HOME/.vst3/sweepcomb.vst3"
[ -n "${SC_LV2_BUNDLE:-}" ] && ln -s "$SC_LV2_BUNDLE" "$HOME/.lv2/sweepcomb.lv2"
export SC_LUA_DIR SC_RATE=$rate SC_SESSION_DIR=$work/session SC_SESSION_NAME=session
export SC_PLUGIN=${SC_PLUGIN:-$plugin_name} SC_PLUGIN_TYPE=${SC_PLUGIN_TYPE:-VST3}

failures=0
check() {  # check WHAT ACTUAL EXPECTED
    if [ "$2" == "$3" ]; then
        echo "ok: $1 = $2"
    else
        echo "FAILED: $1: got '$2', expected '$3'"
        failures=$((failures + 1))
    fi
}
die() { echo "FAILED: $*"; exit 1; }

# phase NAME SCRIPT: runs one Ardour process; its report lines land in $work/NAME.log.
# Ardour 7.3 headless now and then dies of a signal when many run at once
# (SIGSEGV, seen under a parallel ctest, mostly while exiting). A process
# that reported DONE had finished its work (saved, bounced) and is taken at
# its word; one that died before that is run once more from its start. The
# suite says when either happened.
phase() {
    local log=$work/$1.log rc try
    for try in 1 2; do
        [ "$2" == create.lua ] && rm -rf "$SC_SESSION_DIR"
        timeout -k 10 "$limit" ardour7-lua "$SC_LUA_DIR/$2" >"$work/$1.stdout" 2>"$log"
        rc=$?
        if [ "$rc" -gt 128 ] && [ "$rc" -ne 137 ] && grep -q '^DONE' "$log"; then
            echo "note: Ardour died of signal $((rc - 128)) while exiting phase $1, after finishing it"
            rc=0
        fi
        [ "$rc" -gt 128 ] && [ "$rc" -ne 137 ] && [ "$try" -eq 1 ] && ! grep -q "^FAIL" "$log" || break
        echo "note: Ardour died of signal $((rc - 128)) in phase $1 after: $(grep -E '^[A-Z_]+ ' "$log" | tail -n 1); once more"
    done
    if [ "$rc" -ne 0 ] || grep -q '^FAIL' "$log" || ! grep -q '^DONE' "$log"; then
        echo "--- $1 ($2) exited $rc"; grep -v 'MIDI buffer' "$log" | tail -n 40
        grep -v 'MIDI buffer' "$work/$1.stdout" | grep -i error | tail -n 5
        [ "$rc" -eq 124 ] && echo "--- $1 ran out of its $limit s"
        die "phase $1"
    fi
}
# report NAME KEY: the rest of the first "KEY ..." line of phase NAME.
report() { grep -m1 "^$2 " "$work/$1.log" | cut -d' ' -f2-; }
# param NAME INDEX: the value of parameter INDEX as phase NAME reported it.
param() { grep -m1 "^PARAM $2 " "$work/$1.log" | awk '{print $NF}'; }

# scan [BUNDLE]: the scanner's cache for the bundle linked in ~/.vst3 under
# that name (sweepcomb.vst3 by default).
scan() {
    local out=$work/scan.log cache
    # Ardour's own plug-ins (SC_PLUGIN_TYPE=LV2, to try the suite itself) need no scan.
    [ "$SC_PLUGIN_TYPE" == VST3 ] || return 0
    timeout -k 10 "$limit" env LD_LIBRARY_PATH=/usr/lib/ardour7 \
        /usr/lib/ardour7/ardour-vst3-scanner -f -v "$HOME/.vst3/${1:-sweepcomb.vst3}" >"$out" 2>&1
    # The scanner exits 0 even when it writes nothing: the cache decides.
    cache=$(find "$HOME/.cache/ardour7/vst" -name '*.v3i' 2>/dev/null | head -n 1)
    [ -n "$cache" ] || { cat "$out"; die "the scanner wrote no cache"; }
    cp "$cache" "$work/cache.v3i"
}
cache_attr() { grep -o "<VST3Info [^>]*" "$work/cache.v3i" | head -n 1 | grep -o " $1=\"[^\"]*\"" | cut -d'"' -f2; }

# The values (Rate, Amount, Feedback) set through Ardour in the impulse case.
values=${SC_TRY_VALUES:-"0=2.5,1=70,2=-45"}
hex() { od -An -tx1 "$1" | tr -d ' \n'; }

render_tool() {
    [ -n "${SC_RENDER:-}" ] || die "sweepcomb-render is not part of this build"
    "$SC_RENDER" --quiet --overwrite "$@" || die "sweepcomb-render $*"
}

# session INPUT_WAV FRAMES: create (phase 1), put the input into the region's
# file, reopen and bounce (phase 2). Leaves the bounce's path in $bounced.
session() {
    local input=$1 frames=$2 region_file
    export SC_FRAMES=$frames SC_OUTPUT_NAME=bounced
    phase create create.lua
    region_file=$(report create INPUT)
    [ -f "$region_file" ] || die "no region file $region_file"
    "$SC_HOSTTOOL" fill "$region_file" "$input" || die "filling the region file"
    rm -rf "$SC_SESSION_DIR/peaks"
    phase render render.lua
    check "input peak seen by Ardour" "$(report render INPUT_PEAK)" "$("$SC_HOSTTOOL" peak "$input")"
    bounced=$(report render OUTPUT)
    [ -f "$bounced" ] || die "no bounce file"
    check "bounce channels" "$(report render OUTPUT_CHANNELS)" 1
    check "plug-in latency in Ardour" "$(report render LATENCY)" "0 0"
}

# session_state FILE [SIZE]: the processor's state in Ardour's saved session
# (a base64 .vstpreset image, chunk "Comp"), SIZE bytes (12, the mono's).
session_state() {
    local image size=${2:-12}
    image=$(grep -o '<chunk>[^<]*' "$SC_SESSION_DIR/$SC_SESSION_NAME.ardour" | head -n 1 | cut -c8-)
    [ -n "$image" ] || die "no plug-in state in the session file"
    "$SC_HOSTTOOL" state-from-base64 "$image" "$1" >"$work/state.txt" || die "unreadable state in the session"
    [ "$(wc -c <"$1")" -eq "$size" ] || die "the session's state is not $size bytes: $(cat "$work/state.txt")"
}

compare() {  # compare WHAT OURS ARDOURS
    local verdict
    verdict=$("$SC_HOSTTOOL" cmp "$2" "$3")
    if [ $? -eq 0 ]; then
        echo "ok: $1: $verdict"
    else
        echo "FAILED: $1: $verdict"
        failures=$((failures + 1))
    fi
}

case "$case_name" in
scan)
    scan
    check "class name" "$(cache_attr name)" "$plugin_name"
    check "vendor" "$(cache_attr vendor)" "$vendor"
    check "category" "$(cache_attr category)" "Fx|Modulation"
    check "audio inputs" "$(cache_attr n_inputs)" 1
    check "audio outputs" "$(cache_attr n_outputs)" 1
    check "version" "$(cache_attr version)" "1.3.0.1"
    # The cache lists no parameters: a session's insert shows them.
    export SC_FRAMES=1000 SC_VALUES="" SC_AUTOMATION=""
    phase create create.lua
    check "plug-in in the session" "$(report create PLUGIN)" "$plugin_name | $vendor"
    check "insert streams" "$(report create STREAMS)" "1 1"
    check "parameters" "$(grep -c '^PARAM ' "$work/create.log")" 3
    check "parameter 0" "$(grep -m1 '^PARAM 0 ' "$work/create.log" | cut -d' ' -f3-)" "Rate 1"
    check "parameter 1" "$(grep -m1 '^PARAM 1 ' "$work/create.log" | cut -d' ' -f3-)" "Amount 50"
    check "parameter 2" "$(grep -m1 '^PARAM 2 ' "$work/create.log" | cut -d' ' -f3-)" "Feedback 0"
    # Ranges and defaults in plain units, as Ardour keeps them (in single precision).
    check "range of parameter 0" "$(grep -m1 "^RANGE 0 " "$work/create.log" | cut -d" " -f3-)" "0.00999999978 20 1"
    check "range of parameter 1" "$(grep -m1 "^RANGE 1 " "$work/create.log" | cut -d" " -f3-)" "0 100 50"
    check "range of parameter 2" "$(grep -m1 "^RANGE 2 " "$work/create.log" | cut -d" " -f3-)" "-99.9000015 99.9000015 0"
    ;;
impulse)
    # Values set through Ardour, saved, restored in a new process, bounced.
    scan
    frames=$((rate / 2))
    "$SC_HOSTTOOL" impulse "$work/in.wav" "$rate" "$frames" 100 || die "impulse"
    export SC_VALUES=$values SC_AUTOMATION=""
    session "$work/in.wav" "$frames"
    # What the processor holds is what sweepcomb-render makes of the values
    # Ardour reports (Ardour rounds each through a single-precision
    # normalized value, so they can be an ulp off the values asked for).
    applied=(--rate "$(param create 0)" --amount "$(param create 1)" --feedback "$(param create 2)")
    session_state "$work/ardour.state"
    render_tool "${applied[@]}" --save-state "$work/ours.state"
    check "state in Ardour's session (hex)" "$(hex "$work/ardour.state")" \
        "$(hex "$work/ours.state")"
    # Ardour restores the state, runs the plug-in idle, and activates it
    # again for the bounce: the parameters start settled. The host tool
    # does exactly that through the bundle.
    "$SC_HOSTTOOL" settled "$SC_BUNDLE" "$work/ardour.state" "$work/in.wav" "$work/settled.wav" 8192 ||
        die "settled render"
    compare "impulse at $rate Hz: Ardour's bounce against restore, idle, activate, render" \
        "$work/settled.wav" "$bounced"
    # sweepcomb-render does the same with the values (a zero-sample block,
    # then off and on again): the same bounce.
    render_tool "${applied[@]}" --block 8192 --tail 0 "$work/in.wav" -o "$work/ours.wav"
    compare "impulse at $rate Hz: Ardour's bounce against sweepcomb-render" "$work/ours.wav" "$bounced"
    ;;
automation)
    # Noise, and automation written into the session: steps of Rate and
    # Feedback on and between the bounce's block boundaries, and a linear
    # ramp of Amount.
    scan
    frames=$((8192 * 6))
    "$SC_HOSTTOOL" noise "$work/in.wav" "$rate" "$frames" 12345 || die "noise"
    export SC_VALUES="" SC_AUTOMATION=${SC_TRY_AUTOMATION:-"0@16384=4;2@16384=60;0@32768=0.3;2@32768=-80;2@40960=95;0@45000=2"} \
        SC_RAMP=${SC_TRY_RAMP-"1@8192=50:40960=90"}
    session "$work/in.wav" "$frames"
    [ -n "${SC_TRY_AUTOMATION:-}" ] || check "automation points" "$(grep -c "^AUTO " "$work/create.log")" 15
    # The same steps for sweepcomb-render where Ardour puts them. Measured:
    # a bounce runs in blocks of 8192 samples and hands the plug-in one value
    # per block, at its offset 0: the automation's value at the END of the
    # block. A step on a block boundary is heard one block early, a step
    # inside a block from that block's start. The renderer's automation is
    # linear between points and read once per block: hold the old value to
    # half a sample before the step and the new one from a quarter sample
    # before it.
    args=()
    for i in 0 1 2; do
        name=$(echo "rate amount feedback" | cut -d' ' -f$((i + 1)))
        grep -q "^AUTO $i " "$work/create.log" || continue
        args+=(--automate "$name=$(grep "^AUTO $i " "$work/create.log" | awk -v r="$rate" '
            { at = (int(($3 + 8191) / 8192) - 1) * 8192; if (at < 0) at = 0; n++; t[n] = at; v[n] = $4; if (n > 1 && t[n - 1] == at) { n--; v[n] = $4 } }
            END { printf "0:%s", v[1]; for (k = 2; k <= n; k++) printf ",%.17g:%s,%.17g:%s", (t[k] - 0.5) / r, v[k - 1], (t[k] - 0.25) / r, v[k] }')")
    done
    echo "sweepcomb-render ${args[*]}"
    render_tool "${args[@]}" --block 8192 --tail 0 "$work/in.wav" -o "$work/ours.wav"
    compare "noise with automation at $rate Hz, Ardour's bounce against sweepcomb-render" "$work/ours.wav" "$bounced"
    ;;
reload)
    # Saved in one process, reopened in others.
    scan
    export SC_FRAMES=1000 SC_VALUES="0=0.37,1=12.5,2=80" SC_AUTOMATION=""
    phase create create.lua
    session_state "$work/saved.state"
    render_tool --rate "$(param create 0)" --amount "$(param create 1)" --feedback "$(param create 2)" \
        --save-state "$work/ours.state"
    check "state in Ardour's session (hex)" "$(hex "$work/saved.state")" \
        "$(hex "$work/ours.state")"
    export SC_SAVE_AGAIN=1
    phase reopen reopen.lua
    for i in 0 1 2; do check "parameter $i after reopening" "$(param reopen $i)" "$(param create $i)"; done
    session_state "$work/resaved.state"
    check "state saved again by the reopened session" "$(hex "$work/resaved.state")" \
        "$(hex "$work/saved.state")"
    # Ardour also writes each value beside the state ("Port"): set those to
    # the defaults, and the values still come back, from the state alone.
    sed -i -E 's|(<Port id="[0-9]+" value=")[^"]*"|\10"|' "$SC_SESSION_DIR/$SC_SESSION_NAME.ardour"
    grep -q '<Port id="1749086688" value="0"/>' "$SC_SESSION_DIR/$SC_SESSION_NAME.ardour" || die "no Port values to change"
    unset SC_SAVE_AGAIN
    phase reopen2 reopen.lua
    for i in 0 1 2; do check "parameter $i from the state alone" "$(param reopen2 $i)" "$(param create $i)"; done
    ;;
preset)
    # A preset written by sweepcomb-render, in the per-user preset folder.
    scan
    presets="$HOME/.vst3/presets/$vendor/$plugin_name"
    mkdir -p "$presets"
    render_tool --rate 7.5 --amount 33 --feedback -72 --save-preset "$presets/From render.vstpreset"
    "$SC_HOSTTOOL" state-from-preset "$presets/From render.vstpreset" >"$work/render-preset.txt" || die "render's preset"
    export SC_FRAMES=1000 SC_VALUES="" SC_AUTOMATION="" SC_PRESET_LOAD="From render" SC_PRESET_SAVE="From Ardour" \
        SC_PRESET_VALUES="0=0.05,1=95,2=12.25"
    phase create create.lua
    SC_SAVE_AGAIN=1 phase preset reopen.lua
    # The processor holds the preset's values exactly (its state, saved in
    # the session); Ardour's own display of them goes through a
    # single-precision normalized copy and may be an ulp or so away.
    "$SC_HOSTTOOL" state-from-preset "$presets/From render.vstpreset" "$work/render-preset.state" >/dev/null
    session_state "$work/after-preset.state"
    check "processor state after loading render's preset (hex)" \
        "$(hex "$work/after-preset.state")" "$(hex "$work/render-preset.state")"
    k=0
    for v in $(awk '/^value/ {print $2}' "$work/render-preset.txt"); do
        shown=$(grep -m1 "^PRESET_PARAM $k " "$work/preset.log" | cut -d' ' -f3)
        check "parameter $k Ardour shows after loading render's preset, to 1e-6" \
            "$(awk -v a="$shown" -v b="$v" 'BEGIN { d = a - b; if (d < 0) d = -d; m = b < 0 ? -b : b; print (d <= 1e-6 * (m > 1 ? m : 1)) ? "near" : a }')" near
        k=$((k + 1))
    done
    check "values in render's preset" "$k" 3
    # ... and one saved by Ardour after values set in Ardour, read by
    # sweepcomb-render: the state it takes is the one it makes itself of
    # the values Ardour reports.
    check "Ardour's name for its preset" "$(report preset SAVED_PRESET)" "VST3-S:5EC0B1A73F1D4C2E9A6B7D110C4E2F83:From Ardour"
    saved="$presets/From Ardour.vstpreset"
    [ -f "$saved" ] || die "Ardour's preset file $saved is missing"
    "$SC_HOSTTOOL" state-from-preset "$saved" >"$work/ardour-preset.txt" || die "Ardour's preset is unreadable"
    check "chunks in Ardour's preset" "$(grep '^chunk' "$work/ardour-preset.txt" | tr '\n' ' ')" "chunk Comp 12 "
    check "class in Ardour's preset" "$(grep '^class' "$work/ardour-preset.txt")" \
        "class 5EC0B1A73F1D4C2E9A6B7D110C4E2F83"
    render_tool --load-preset "$saved" --save-state "$work/from-ardour.state"
    set_values=(--rate "$(grep -m1 '^SET_PARAM 0 ' "$work/preset.log" | cut -d' ' -f3)"
        --amount "$(grep -m1 '^SET_PARAM 1 ' "$work/preset.log" | cut -d' ' -f3)"
        --feedback "$(grep -m1 '^SET_PARAM 2 ' "$work/preset.log" | cut -d' ' -f3)")
    render_tool "${set_values[@]}" --save-state "$work/ours.state"
    check "state sweepcomb-render takes from Ardour's preset (hex)" \
        "$(hex "$work/from-ardour.state")" "$(hex "$work/ours.state")"
    # Its file is the one sweepcomb-render writes for the same values.
    render_tool --load-preset "$saved" --save-preset "$work/again.vstpreset"
    if cmp -s "$saved" "$work/again.vstpreset"; then
        echo "ok: Ardour's preset file is byte for byte the one sweepcomb-render writes"
    else
        echo "FAILED: the preset files differ: $(cmp "$saved" "$work/again.vstpreset")"
        failures=$((failures + 1))
    fi
    ;;
lv2)
    # The VST 3 module first, then the LV2 plug-in in a session made the same
    # way. Ardour keeps a VST 3 parameter as a single-precision normalized
    # value and an LV2 control as the plain value: the LV2 session gets the
    # values the VST 3 processor ended up with (from its saved state), so
    # both play the same settings. Each session is bounced twice in one
    # process: as it comes, and after the steps that make Ardour start the
    # plug-in fresh (render.lua).
    [ -n "${SC_LV2_BUNDLE:-}" ] || die "no LV2 bundle in this build"
    scan
    frames=$((8192 * 3))
    "$SC_HOSTTOOL" noise "$work/in.wav" "$rate" "$frames" 4242 || die "noise"
    export SC_VALUES=$values SC_AUTOMATION="" SC_FRESH_NAME=fresh
    session "$work/in.wav" "$frames"
    mv "$bounced" "$work/vst3.wav"
    mv "$(report render FRESH)" "$work/vst3-fresh.wav" || die "no second VST 3 bounce"
    session_state "$work/vst3.state"
    # Ardour re-activates a VST 3 plug-in for every bounce: both are the
    # bundle restored, run idle, activated again and rendered.
    "$SC_HOSTTOOL" settled "$SC_BUNDLE" "$work/vst3.state" "$work/in.wav" "$work/settled.wav" 8192 ||
        die "settled render"
    compare "VST 3 bounce against restore, idle, activate, render" "$work/settled.wav" "$work/vst3.wav"
    compare "VST 3 bounce after the steps, the same" "$work/settled.wav" "$work/vst3-fresh.wav"
    lv2_values=$(awk '/^value/ { printf "%s%d=%s", (n ? "," : ""), n, $2; n++ }' "$work/state.txt")
    export SC_PLUGIN_TYPE=LV2 SC_VALUES=$lv2_values SC_SESSION_DIR=$work/session-lv2
    session "$work/in.wav" "$frames"
    check "LV2 plug-in in the session" "$(report create PLUGIN)" "$plugin_name | $vendor"
    check "LV2 insert streams" "$(report create STREAMS)" "1 1"
    for i in 0 1 2; do
        check "LV2 parameter $i as Ardour holds it" "$(param create $i)" "$(echo "$lv2_values" | tr ',' '\n' | sed -n "$((i + 1))s/^$i=//p")"
    done
    check "LV2 range of parameter 0" "$(grep -m1 "^RANGE 0 " "$work/create.log" | cut -d" " -f3-)" "0.00999999978 20 1"
    check "LV2 range of parameter 2" "$(grep -m1 "^RANGE 2 " "$work/create.log" | cut -d" " -f3-)" "-99.9000015 99.9000015 0"
    # Started fresh, the LV2 plug-in gives the VST 3 module's bounce.
    compare "LV2 bounce after the steps against the VST 3 bounce" "$work/vst3.wav" "$(report render FRESH)"
    # As it comes, the bounce meets an LV2 plug-in that has run on the
    # idle cycles' silence since the session loaded: silence leaves the
    # delay memory empty and the smoothers settled, so it differs from a
    # fresh one only in its LFO's phase. The bounce is the bundle's output
    # after N samples of silence, for an N of whole cycles that the host
    # tool finds (searched up to a minute).
    cycle=$(report render CYCLE)
    verdict=$("$SC_HOSTTOOL" after-silence "$SC_BUNDLE" "$work/vst3.state" "$work/in.wav" "$bounced" "$cycle" $((rate * 60)))
    if [ $? -eq 0 ]; then
        echo "ok: LV2 bounce as it comes: the plug-in after idle cycles of $cycle samples: $verdict"
    else
        echo "FAILED: LV2 bounce as it comes is no run after silence: $verdict"
        failures=$((failures + 1))
    fi
    ;;
stereo)
    [ -n "${SC_STEREO_BUNDLE:-}" ] || die "no stereo bundle in this build"
    ln -s "$SC_STEREO_BUNDLE" "$HOME/.vst3/sweepcomb-stereo.vst3"
    scan sweepcomb-stereo.vst3
    check "class name" "$(cache_attr name)" "$stereo_name"
    check "vendor" "$(cache_attr vendor)" "$vendor"
    check "category" "$(cache_attr category)" "Fx|Modulation"
    check "audio inputs" "$(cache_attr n_inputs)" 2
    check "audio outputs" "$(cache_attr n_outputs)" 2
    frames=$((8192 * 3))
    "$SC_HOSTTOOL" noise "$work/in-L.wav" "$rate" "$frames" 2301 || die "noise"
    "$SC_HOSTTOOL" noise "$work/in-R.wav" "$rate" "$frames" 2302 || die "noise"
    # Rate, Amount, Feedback, Spread, Mix (below 50 %, where the input's
    # copy is mixed in) and Output; Bypass stays off.
    export SC_TRACK_INPUTS=2 SC_PLUGIN=$stereo_name SC_FRAMES=$frames SC_OUTPUT_NAME=bounced SC_AUTOMATION="" \
        SC_VALUES="0=2.5,1=70,2=-45,3=137.5,4=35,5=-6"
    phase create create.lua
    check "plug-in in the session" "$(report create PLUGIN)" "$stereo_name | $vendor"
    check "insert streams" "$(report create STREAMS)" "2 2"
    for i in 3 4 5; do
        check "parameter $i" "$(grep -m1 "^PARAM $i " "$work/create.log" | cut -d' ' -f3)" \
            "$(echo "Spread Mix Output" | cut -d' ' -f$((i - 2)))"
    done
    "$SC_HOSTTOOL" fill "$(report create INPUT)" "$work/in-L.wav" || die "filling the left region file"
    "$SC_HOSTTOOL" fill "$(report create INPUT1)" "$work/in-R.wav" || die "filling the right region file"
    rm -rf "$SC_SESSION_DIR/peaks"
    phase render render.lua
    check "bounce channels" "$(report render OUTPUT_CHANNELS)" 2
    check "plug-in latency in Ardour" "$(report render LATENCY)" "0 0"
    session_state "$work/saved.state" 36
    check "state's format tag and version (hex)" "$(hex "$work/saved.state" | cut -c1-16)" 5343535401000000
    # The state holds what was set, as the processor stores it (Ardour's
    # single-precision normalized values may put them an ulp or so away).
    k=0
    for want in 2.5 70 -45 137.5 35 -6 0; do
        got=$(awk '/^value/ {print $2}' "$work/state.txt" | sed -n "$((k + 3))p")
        check "state value $k, to 1e-5" "$(awk -v a="$got" -v b="$want" 'BEGIN { d = a - b; if (d < 0) d = -d; print (d <= 1e-5 * (b < 0 ? -b : (b > 1 ? b : 1))) ? "near" : a }')" near
        k=$((k + 1))
    done
    "$SC_HOSTTOOL" settled-stereo "$SC_STEREO_BUNDLE" "$work/saved.state" "$work/in-L.wav" "$work/in-R.wav" \
        "$work/settled-L.wav" "$work/settled-R.wav" 8192 || die "settled render"
    compare "left at $rate Hz: Ardour's bounce against restore, idle, activate, render" \
        "$work/settled-L.wav" "$(report render OUTPUT)"
    compare "right at $rate Hz: the same" "$work/settled-R.wav" "$(report render OUTPUT1)"
    # Reloaded in another process: the same values, and saved again the same state.
    SC_SAVE_AGAIN=1 phase reopen reopen.lua
    for i in 0 1 2 3 4 5; do check "parameter $i after reopening" "$(param reopen $i)" "$(param create $i)"; done
    session_state "$work/resaved.state" 36
    check "state saved again by the reopened session" "$(hex "$work/resaved.state")" "$(hex "$work/saved.state")"
    ;;
*)
    die "unknown case $case_name"
    ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "--- Ardour's reports"; cat "$work"/*.log | grep -v 'MIDI buffer' | grep -E '^[A-Z_]+ ' | head -n 60
    exit 1
fi
echo "all checks passed ($case_name${2:+ at $rate Hz})"
