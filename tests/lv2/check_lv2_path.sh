#!/usr/bin/env bash
# check_lv2_path.sh FOLDER URI: with LV2_PATH=FOLDER alone, lilv lists URI
# and writes nothing on stderr (it takes every entry of the folder for a
# bundle, and says so of each that is not one).
set -uo pipefail
folder=$1 uri=$2
command -v lv2ls >/dev/null || { echo "lv2ls is not installed (scripts/packages.d/lv2.txt)"; exit 77; }
err=$(LV2_PATH=$folder lv2ls 2>&1 >/dev/null)
if [ -n "$err" ]; then
  echo "lilv complains about $folder ($(grep -c . <<<"$err") lines), the first ones:"
  head -n 5 <<<"$err"
  exit 1
fi
LV2_PATH=$folder lv2ls | grep -qx "$uri" || { echo "lv2ls does not list $uri from $folder"; exit 1; }
echo "ok: $folder lists $uri, and lilv says nothing else"
