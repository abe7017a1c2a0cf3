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

# The start every benchmark shares, called as start_bench "$@" with source_dir set to the tree:
# the C locale, cores 0 and 1 (see keep_to_two_cores), and sets build_dir, the first argument or
# build/cli-release, and runs, RUNS or 5.
start_bench() {
  export LC_ALL=C
  keep_to_two_cores "$@"
  build_dir=${1:-$source_dir/build/cli-release}
  runs=${RUNS:-5}
}

# Builds tonquil-cli and the named helper programs in build_dir, configured first where new, and
# sets bin, their folder as a full path (the scripts change folder), and cli.
build_programs() {
  configure_release "$build_dir"
  ninja -C "$build_dir" -j2 tonquil-cli "$@" >/dev/null
  bin=$(cd "$build_dir" && pwd)/bin
  # shellcheck disable=SC2034 # for the scripts
  cli=$bin/tonquil-cli
}

# Makes a new work folder, removed on exit, with the examples' gray table in it, and goes into it:
# sets work.
enter_work_folder() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/tonquil-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  cp "$source_dir/examples/grayscale.txt" "$work/grayscale.txt"
  cd "$work" || exit
}

# A / B to two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Wall and processor seconds of one run, as "WALL CPU": the wall time from the shell's clock, as
# GNU time's counts only hundredths.
times_of() {
  local start=$EPOCHREALTIME
  /usr/bin/time -f "%U %S" -o "$work/times" "$@" >/dev/null
  awk -v a="$start" -v b="$EPOCHREALTIME" 'END { printf "%.4f %s\n", b - a, $1 + $2 }' "$work/times"
}

# Times the named commands runs times each, in turn, so that a change of machine load falls on
# all, every run into a new, empty folder out. The script's command_of NAME sets the array command
# to NAME's command line; the seconds gather in wall[NAME] and cpu[NAME], a string of figures each
# (see median_of).
declare -A wall cpu
time_in_turn() {
  local run name w c command=()
  for ((run = 0; run < runs; run++)); do
    for name in "$@"; do
      command_of "$name"
      rm -rf out && mkdir out
      read -r w c < <(times_of "${command[@]}")
      wall[$name]+="$w "
      cpu[$name]+="$c "
    done
  done
}

# The median of a string of figures such as wall[NAME].
median_of() {
  # Splitting the string into its words is the point.
  # shellcheck disable=SC2086
  printf '%s\n' $1 | median
}
