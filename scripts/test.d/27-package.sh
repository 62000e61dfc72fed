#!/usr/bin/env bash
# The package: runs scripts/package over the build folders that the earlier
# steps made (release, windows, arm64-linux; only what is out of date is
# rebuilt) and checks what the archives hold, then that the bundle from the
# archive loads in this machine's host programs, the aarch64 ones under
# qemu-aarch64 with Debian's arm64 libraries (as the arm64-linux preset runs
# them). Ends with "N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
"$root/scripts/install-deps" base render arm64 windows package || { echo "0 passed, 1 failed"; exit 1; }
passed=0; failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok: $what"
  else failed=$((failed + 1)); echo "FAILED: $what"; fi
}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
qemu="qemu-aarch64;-L;/"

bash scripts/package >"$tmp/package.log" 2>&1
rc=$?
cat "$tmp/package.log"
check "scripts/package exits with 0" test "$rc" -eq 0
version=$(sed -nE 's/^project\(sweepcomb VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
name=sweepcomb-$version
for archive in "dist/$name.tar.gz" "dist/$name.zip"; do
  check "$archive is written" test -s "$archive"
  mkdir -p "$tmp/list" && (cd "$tmp/list" && cmake -E tar tf "$root/$archive") >"$tmp/listing" 2>/dev/null
  for f in sweepcomb.vst3/Contents/x86_64-linux/sweepcomb.so sweepcomb.vst3/Contents/aarch64-linux/sweepcomb.so \
           sweepcomb.vst3/Contents/x86_64-win/sweepcomb.vst3 sweepcomb.vst3/Contents/Resources/moduleinfo.json \
           sweepcomb-stereo.vst3/Contents/x86_64-linux/sweepcomb-stereo.so \
           sweepcomb-stereo.vst3/Contents/aarch64-linux/sweepcomb-stereo.so \
           sweepcomb-stereo.vst3/Contents/x86_64-win/sweepcomb-stereo.vst3 \
           sweepcomb-stereo.vst3/Contents/Resources/moduleinfo.json \
           lv2/x86_64-linux/sweepcomb.lv2/sweepcomb.so lv2/x86_64-linux/sweepcomb.lv2/manifest.ttl \
           lv2/aarch64-linux/sweepcomb.lv2/sweepcomb.so lv2/aarch64-linux/sweepcomb.lv2/manifest.ttl \
           bin/x86_64-linux/sweepcomb-render bin/x86_64-linux/sweepcomb-moduleinfo \
           bin/aarch64-linux/sweepcomb-render bin/aarch64-linux/sweepcomb-moduleinfo \
           share/man/man1/sweepcomb-render.1 share/bash-completion/completions/sweepcomb-render \
           clap/x86_64-linux/sweepcomb.clap clap/aarch64-linux/sweepcomb.clap clap/x86_64-win/sweepcomb.clap \
           LICENSE INSTALL.txt; do
    check "$archive holds $f" grep -qx "$name/$f" "$tmp/listing"
  done
  check "$archive holds the six factory presets" \
    test "$(grep -cE "^$name/presets/[^/]+\.vstpreset$" "$tmp/listing")" -eq 6
  check "$archive holds the eight stereo factory presets" \
    test "$(grep -cE "^$name/presets-stereo/[^/]+\.vstpreset$" "$tmp/listing")" -eq 8
done

# Each binary is built for its platform.
mkdir -p "$tmp/x" && (cd "$tmp/x" && cmake -E tar xzf "$root/dist/$name.tar.gz")
contents=$tmp/x/$name/sweepcomb.vst3/Contents
check "x86_64-linux holds an x86-64 ELF object" \
  bash -c 'file -b "$1" | grep -q "ELF 64-bit LSB shared object, x86-64"' _ "$contents/x86_64-linux/sweepcomb.so"
check "aarch64-linux holds an AArch64 ELF object" \
  bash -c 'file -b "$1" | grep -q "ELF 64-bit LSB shared object, ARM aarch64"' _ "$contents/aarch64-linux/sweepcomb.so"
check "the aarch64 LV2 bundle holds an AArch64 ELF object" \
  bash -c 'file -b "$1" | grep -q "ELF 64-bit LSB shared object, ARM aarch64"' _ "$tmp/x/$name/lv2/aarch64-linux/sweepcomb.lv2/sweepcomb.so"
check "x86_64-win holds an x86-64 DLL" \
  bash -c 'file -b "$1" | grep -q "PE32+ executable (DLL).*x86-64"' _ "$contents/x86_64-win/sweepcomb.vst3"
for program in x86_64-linux/sweepcomb-render:x86-64 x86_64-linux/sweepcomb-moduleinfo:x86-64 \
               aarch64-linux/sweepcomb-render:"ARM aarch64" aarch64-linux/sweepcomb-moduleinfo:"ARM aarch64"; do
  check "bin/${program%%:*} is an ${program#*:} ELF program" \
    bash -c 'file -b "$1" | grep -q "^ELF 64-bit LSB pie executable, $2"' _ "$tmp/x/$name/bin/${program%%:*}" "${program#*:}"
done
# The packaged renderer, installed as INSTALL.txt says, plays the packaged
# bundle installed as it says, and gives the build's own bits.
home=$tmp/home
mkdir -p "$home/.local/bin" "$home/.vst3"
cp "$tmp/x/$name/bin/x86_64-linux/sweepcomb-render" "$home/.local/bin/"
cp -R "$tmp/x/$name/sweepcomb.vst3" "$home/.vst3/"
build/release/tools/sweepcomb-render --quiet --rate 3 --tail 0.2 -o "$tmp/by-build.wav"
HOME=$home "$home/.local/bin/sweepcomb-render" --quiet --rate 3 --tail 0.2 -o "$tmp/by-package.wav"
check "the packaged renderer plays the packaged bundle as the build's renders" \
  cmp -s "$tmp/by-build.wav" "$tmp/by-package.wav"
# The same for aarch64, under the emulator: the renderer finds the bundle's
# aarch64-linux folder.
home=$tmp/home-aarch64
mkdir -p "$home/.local/bin" "$home/.vst3"
cp "$tmp/x/$name/bin/aarch64-linux/sweepcomb-render" "$home/.local/bin/"
cp -R "$tmp/x/$name/sweepcomb.vst3" "$home/.vst3/"
IFS=';' read -ra emulator <<<"$qemu"
HOME=$home "${emulator[@]}" "$home/.local/bin/sweepcomb-render" --quiet --rate 3 --tail 0.2 -o "$tmp/by-package-aarch64.wav"
check "the packaged aarch64 renderer plays the packaged bundle as the x86-64 build's renders" \
  cmp -s "$tmp/by-build.wav" "$tmp/by-package-aarch64.wav"
check "INSTALL.txt says where the renderer goes" grep -q "bin/<your machine>/sweepcomb-render" "$tmp/x/$name/INSTALL.txt"

check "the x86-64 CLAP plug-in is an x86-64 ELF object" \
  bash -c 'file -b "$1" | grep -q "ELF 64-bit LSB shared object, x86-64"' _ "$tmp/x/$name/clap/x86_64-linux/sweepcomb.clap"
check "the aarch64 CLAP plug-in is an AArch64 ELF object" \
  bash -c 'file -b "$1" | grep -q "ELF 64-bit LSB shared object, ARM aarch64"' _ "$tmp/x/$name/clap/aarch64-linux/sweepcomb.clap"
check "the Windows CLAP plug-in is an x86-64 DLL" \
  bash -c 'file -b "$1" | grep -q "PE32+ executable (DLL).*x86-64"' _ "$tmp/x/$name/clap/x86_64-win/sweepcomb.clap"
clap_render=build/release/tests/clap/clap_render_fixed
for side in "x86-64:x86_64-linux:$clap_render" \
            "aarch64:aarch64-linux:$qemu;build/arm64-linux/tests/clap/clap_render_fixed"; do
  what=${side%%:*} rest=${side#*:}
  check "the packaged $what CLAP plug-in renders as the x86-64 build's own" cmake \
    "-DRENDER_A=$clap_render" -DBUNDLE_A=build/release/clap/sweepcomb.clap \
    "-DRENDER_B=${rest#*:}" "-DBUNDLE_B=$tmp/x/$name/clap/${rest%%:*}/sweepcomb.clap" \
    "-DCOMPARE=$clap_render" "-DOUT=$tmp/clap-render" -P tests/platform/render_compare.cmake
done
# The unpacked bundle loads in the fixed render of x86-64 and of aarch64
# (under emulation), each finding its own folder, and plays as the build's.
render=build/release/tests/platform/platform_render_fixed
for side in "x86-64:$render" "aarch64:$qemu;build/arm64-linux/tests/platform/platform_render_fixed"; do
  check "the packaged bundle renders on ${side%%:*} as the x86-64 build's own" cmake \
    "-DRENDER_A=$render" -DBUNDLE_A=build/release/sweepcomb.vst3 \
    "-DRENDER_B=${side#*:}" "-DBUNDLE_B=$tmp/x/$name/sweepcomb.vst3" \
    "-DCOMPARE=$render" "-DOUT=$tmp/render" -P tests/platform/render_compare.cmake
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
