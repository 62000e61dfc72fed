#!/usr/bin/env bash
# Every shell block of the README and the docs pages, run as typed in a
# temporary HOME on generated audio (scripts/check-docs; the convention is in
# CONTRIBUTING.md). Ends with "N passed, N failed, N skipped".
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exec bash "$root/scripts/check-docs"
