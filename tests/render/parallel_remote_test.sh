#!/usr/bin/env bash
# The multi-machine recipe of docs/render.md, run as the page has it against
# two stand-in machines: parallel's --ssh is a script that runs the command
# here, in a home folder of the machine's own, so parallel's copies (rsync
# over that "ssh") and clean-up really happen. The recipe is read from the
# page, so the test runs what users read. Exit 77 (skipped) without parallel
# or rsync. Each stand-in machine starts every job but its first half a
# second late, so that one job finishes and tidies up while the others are
# still starting: a recipe whose jobs share a remote folder that
# the clean-up removes fails here every time.
set -uo pipefail
render=$1 page=$2
command -v parallel >/dev/null || { echo "GNU parallel is not installed (scripts/packages.d/render.txt)"; exit 77; }
command -v rsync >/dev/null || { echo "rsync is not installed (scripts/packages.d/render-tests.txt)"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/sweepcomb-remote.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: $2, expected $3"; failures=$((failures + 1)); fi; }

# Each machine (this one too) has the build where the recipe says: ~/sweepcomb.
cat >"$work/late-render" <<LATE
#!/usr/bin/env bash
mkdir "$work/first-on-\${HOME##*/}" 2>/dev/null || sleep 0.5
exec "$render" "\$@"
LATE
chmod +x "$work/late-render"
for machine in local render1 render2; do
  mkdir -p "$work/$machine/sweepcomb/build/release/tools"
  ln -s "$work/late-render" "$work/$machine/sweepcomb/build/release/tools/sweepcomb-render"
done
cat >"$work/ssh" <<'SSH'
#!/usr/bin/env bash
# ssh [OPTIONS] HOST [--] COMMAND...: COMMAND in HOST's home, with a log line.
while [ "$#" -gt 0 ]; do
  case $1 in
    -l|-p|-o|-i|-S|-F|-c|-e|-m|-b|-J|-W|-E|-O|-Q|-R|-L|-D|-w) shift 2 ;;
    --) shift; break ;;
    -*) shift ;;
    *) break ;;
  esac
done
host=${1#*@}; shift
[ "${1:-}" = "--" ] && shift
echo "$host $*" >>"$REMOTES/ssh.log"
# sshd gives the remote command the user's login shell as SHELL, and
# parallel's remote worker runs each job with $SHELL: without it the jobs
# never run, yet parallel reports success. CI's environment has no SHELL.
shell=$(getent passwd "$(id -u)" | cut -d: -f7)
cd "$REMOTES/$host" && HOME="$REMOTES/$host" SHELL="${shell:-/bin/sh}" exec bash -c "$*"
SSH
chmod +x "$work/ssh"

cd "$work/local"
mkdir takes
for t in a b c d e f; do "$render" --quiet --tail 0.05 --sample-rate 44100 -o "takes/$t.wav" || exit 1; done
recipe=$(awk '/^```sh skip:.*parallel_remote_test/ { on = 1; next } on && /^```/ { exit } on' "$page")
[ -n "$recipe" ] || { echo "FAILED: no multi-machine recipe in $page"; exit 1; }
echo "$recipe"
# The recipe as typed, with the stand-in ssh.
HOME=$work/local REMOTES=$work bash -c "${recipe/parallel /parallel --ssh $work/ssh }"
check "parallel's exit code" "$?" 0
for t in a b c d e f; do
  "$render" --quiet --feedback 60 "takes/$t.wav" -o "$work/single-$t.flac" || exit 1
  cmp -s "takes/$t.flanged.flac" "$work/single-$t.flac"
  check "takes/$t.flanged.flac came back and is the single render" "$?" 0
done
# parallel hands a remote job over as a perl worker; rsync fetches its output.
for machine in render1 render2; do
  check "jobs ran on $machine" "$(grep -q "^$machine .*GNU_Parallel_worker" "$work/ssh.log" && echo yes)" yes
  check "rsync fetched outputs from $machine" \
    "$(grep -q "^$machine .*rsync --server --sender" "$work/ssh.log" && echo yes)" yes
done
left=$(find "$work/render1" "$work/render2" -name '*.wav' -o -name '*.flac' | wc -l)
check "--cleanup left no input or output on the other machines" "$left" 0
if [ "$failures" -gt 0 ]; then
  echo "--- what the stand-in ssh ran, in order:"
  cut -c 1-160 "$work/ssh.log"
  echo "--- what is left on the machines:"
  (cd "$work" && find local/takes render1 render2 -path '*/sweepcomb' -prune -o -print)
fi
[ "$failures" -eq 0 ]
