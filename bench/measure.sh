# shellcheck shell=bash
# Shell helpers the benchmarks share; sourced, not run.

# The median of the numbers on standard input, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Wall time in seconds of one run of the command, its standard output discarded.
seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f\n", b - a }'
}

# One field of GNU time's report on a run of the command, e.g. "Maximum resident set size".
time_field() {
  local field=$1
  shift
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': *' -v f="$field" 'index($0, f) { print $2 }'
}
