#!/usr/bin/env bash
# The README's first command, run from this checkout as a new user would,
# with a temporary HOME so that nothing touches the real one; then the
# uninstall. Ends with "N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
"$root/scripts/install-deps" base render lv2 || { echo "0 passed, 1 failed"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
home="$tmp/home"
mkdir -p "$home"
passed=0; failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok: $what"
  else failed=$((failed + 1)); echo "FAILED: $what"; fi
}

# PATH as a fresh login has it: the demo says ~/.local/bin is not on it.
HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin bash scripts/demo >"$tmp/demo.log" 2>&1
rc=$?
cat "$tmp/demo.log"
check "scripts/demo exits with 0" test "$rc" -eq 0

presets="$home/.vst3/presets/Vormaxel/Dravenholt flanger example"
demo="$home/sweepcomb-demo"
check "the bundle is in ~/.vst3" test -f "$home/.vst3/sweepcomb.vst3/Contents/x86_64-linux/sweepcomb.so"
check "the bundle has its Resources folder" test -d "$home/.vst3/sweepcomb.vst3/Contents/Resources"
check "the bundle has its moduleinfo.json" test -s "$home/.vst3/sweepcomb.vst3/Contents/Resources/moduleinfo.json"
check "the stereo bundle is in ~/.vst3 beside it" \
  test -f "$home/.vst3/sweepcomb-stereo.vst3/Contents/x86_64-linux/sweepcomb-stereo.so" \
  -a -s "$home/.vst3/sweepcomb-stereo.vst3/Contents/Resources/moduleinfo.json"
count=$(find "$presets" -name '*.vstpreset' 2>/dev/null | wc -l)
check "six factory presets installed" test "$count" -ge 6
stereo_presets="$presets (stereo)"
count=$(find "$stereo_presets" -name '*.vstpreset' 2>/dev/null | wc -l)
check "eight stereo factory presets installed beside them" test "$count" -eq 8
check "each preset starts with the VST3 mark" \
  bash -c 'for f in "$1"/*.vstpreset; do [ "$(head -c 4 "$f")" = VST3 ] || exit 1; done' _ "$presets"
check "the dry demo is rendered" test -s "$demo/demo-dry.wav"
check "the flanged demo is rendered" test -s "$demo/demo-flanged.wav"
check "the two renders differ" bash -c '! cmp -s "$1" "$2"' _ "$demo/demo-dry.wav" "$demo/demo-flanged.wav"
if command -v sox >/dev/null 2>&1; then
  for name in dry flanged; do
    check "the $name spectrogram is a PNG" \
      bash -c '[ "$(head -c 8 "$1" | od -An -tx1 | tr -d " \n")" = 89504e470d0a1a0a ]' _ "$demo/demo-$name.png"
  done
fi
check "the demo says where things went" grep -q "Rendered:   $demo/demo-dry.wav" "$tmp/demo.log"
check "the install went to the temporary HOME" grep -q "Installed the plug-in: $home/.vst3/sweepcomb.vst3" "$tmp/demo.log"
check "the LV2 bundle is in ~/.lv2" test -f "$home/.lv2/sweepcomb.lv2/manifest.ttl" -a -f "$home/.lv2/sweepcomb.lv2/sweepcomb.so"
check "lilv finds the installed LV2 plug-in" \
  bash -c 'LV2_PATH="$1" lv2ls 2>/dev/null | grep -qx urn:vormaxel:sweepcomb' _ "$home/.lv2"
check "the demo says where the LV2 bundle went" grep -q "LV2:        $home/.lv2/sweepcomb.lv2" "$tmp/demo.log"
check "the CLAP plug-in is in ~/.clap" test -f "$home/.clap/sweepcomb.clap"
check "the demo says where the CLAP plug-in went" grep -q "CLAP:       $home/.clap/sweepcomb.clap" "$tmp/demo.log"
bin=$home/.local/bin
check "the renderer is in ~/.local/bin" test -x "$bin/sweepcomb-render" -a -x "$bin/sweepcomb-moduleinfo"
check "the installed renderer loads the installed plug-in" \
  bash -c 'HOME="$1" "$1/.local/bin/sweepcomb-render" --list-params | grep -q "^0x6840f1e0  Rate"' _ "$home"
check "the man page is where man looks" test -s "$home/.local/share/man/man1/sweepcomb-render.1"
check "the completion is where bash-completion looks" \
  test -s "$home/.local/share/bash-completion/completions/sweepcomb-render"
check "the demo says ~/.local/bin is not on PATH" grep -q "Note: $bin is not on your PATH" "$tmp/demo.log"
HOME="$home" PATH="$bin:/usr/bin:/bin" bash scripts/demo >"$tmp/again.log" 2>&1
check "the demo runs again (its outputs replaced), and says nothing of PATH once it is there" \
  bash -c '[ "$1" -eq 0 ] && ! grep -q "not on your PATH" "$2"' _ $? "$tmp/again.log"

HOME="$home" cmake --build build/release --target uninstall >"$tmp/uninstall.log" 2>&1
check "uninstall exits with 0" test $? -eq 0
check "uninstall removes the bundle" test ! -e "$home/.vst3/sweepcomb.vst3"
check "uninstall removes the stereo bundle" test ! -e "$home/.vst3/sweepcomb-stereo.vst3"
check "uninstall removes the presets and their folders" test ! -e "$home/.vst3/presets/Vormaxel"
check "uninstall removes the LV2 bundle" test ! -e "$home/.lv2/sweepcomb.lv2"
check "uninstall removes the CLAP plug-in" test ! -e "$home/.clap/sweepcomb.clap"
check "uninstall removes the programs, the man page and the completion" \
  test ! -e "$bin/sweepcomb-render" -a ! -e "$bin/sweepcomb-moduleinfo" \
  -a ! -e "$home/.local/share/man/man1/sweepcomb-render.1" \
  -a ! -e "$home/.local/share/bash-completion/completions/sweepcomb-render"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
