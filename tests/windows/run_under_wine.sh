#!/usr/bin/env bash
# The tests' emulator: runs a Windows program under wine and keeps its exit status, but fails a
# run that printed nothing on standard output. A wine that cannot start the program (wine64 alone
# given a 32-bit one) exits 0 silently, while every program the tests run this way prints
# (GoogleTest's listing and results).
set -uo pipefail
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$(dirname "$0")/wine-bin/wine" "$@" | tee "$output"
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && [ ! -s "$output" ]; then
  echo "run_under_wine.sh: $1 printed nothing: wine did not run it" >&2
  exit 1
fi
exit "$status"
