#!/usr/bin/env bash
# The man page and the bash completion, both made from the option table that
# --help comes from: the page reads without a warning from groff and names
# every option --help names; the completion offers options, format names,
# preset names (from the renderer itself), folders for --output-dir.
# Exit 77 (skipped) without groff or bash-completion.
set -uo pipefail
render=$1 man=$2 completion=$3
command -v groff >/dev/null || { echo "groff is not installed (scripts/packages.d/render-tests.txt)"; exit 77; }
helpers=/usr/share/bash-completion/bash_completion
[ -f "$helpers" ] || { echo "bash-completion is not installed (scripts/packages.d/render-tests.txt)"; exit 77; }
failures=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1:"; echo "  got:      $2"; echo "  expected: $3"; failures=$((failures + 1)); fi; }

warnings=$(groff -man -Tutf8 -ww -z "$man" 2>&1)
check "groff reads the man page without a warning" "$warnings" ""
options() { grep -oE -- '(^|[ ,])--[a-z][a-z-]+' | sed 's/^[ ,]*//' | sort -u | tr '\n' ' '; }
from_help=$("$render" --help | options)
check "the man page names the options --help names" "$(groff -man -Tutf8 "$man" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g' | options)" "$from_help"

# shellcheck disable=SC1090
source "$helpers"
# shellcheck disable=SC1090
source "$completion"
offered() {  # offered WORD...: what Tab offers for the last word, as bash splits a line ("=" is a word)
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_LINE=${COMP_LINE// = /=}
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _sweepcomb_render 2>/dev/null
  [ "${#COMPREPLY[@]}" -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' '|'
}
work=$(mktemp -d "${TMPDIR:-/tmp}/sweepcomb-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/flanged" "$work/fresh"
touch "$work/flat.wav"
cd "$work" || exit 1
check "options" "$(offered "$render" --over)" "--overwrite|"
check "format names" "$(offered "$render" --format w)" "w64-float|wav-16|wav-24|wav-float|"
check "format names after =" "$(offered "$render" --format = fl)" "flac-16|flac-24|"
check "preset names, from the renderer" "$(offered "$render" --load-preset Slow)" "Slow jet sweep|"
check "folders for --output-dir" "$(offered "$render" --output-dir f)" "flanged|fresh|"
check "files for -o" "$(offered "$render" -o fl)" "flanged|flat.wav|"
check "nothing to offer for a number" "$(offered "$render" --rate "")" ""
check "every option --help names" "$(for o in $from_help; do [[ "|$(offered "$render" "$o")" == *"|$o|"* ]] || echo "$o"; done)" ""
[ "$failures" -eq 0 ]
