# shellcheck shell=bash
# Shell helpers the benchmarks share; sourced, not run.

# Runs the calling script again on cores 0 and 1 of a machine with more, so that every process it
# starts, baselines included, keeps to the same two cores: call as keep_to_two_cores "$@".
keep_to_two_cores() {
  if [[ -z ${TONQUIL_BENCH_PINNED:-} ]] && (($(nproc) > 2)) && command -v taskset >/dev/null; then
    export TONQUIL_BENCH_PINNED=1
    exec taskset -c 0,1 bash "$0" "$@"
  fi
}

# Configures BUILD_DIR, where it is new, as a Release build of the programs alone (no tests, no
# window); further arguments go to cmake: configure_release BUILD_DIR [CMAKE_ARGUMENT...]
configure_release() {
  local build_dir=$1 tree
  shift
  tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  if [[ ! -f $build_dir/build.ninja ]]; then
    cmake -S "$tree" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DTONQUIL_BUILD_TESTS=OFF -DTONQUIL_BUILD_GUI=OFF "$@" >/dev/null
  fi
}

# "2 of 8 cores": the cores this script runs on, of the machine's.
cores_used() {
  echo "$(nproc) of $(nproc --all) cores"
}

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
