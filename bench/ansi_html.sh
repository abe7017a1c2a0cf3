#!/usr/bin/env bash
# Measures the terminal's and the web page's text art against the plain text timed in the same
# loop, on a 6000 x 4000 JPEG at full size:
#   --to ansi in 24-bit colour (COLORTERM=truecolor) and in the 256-colour palette,
#   --to html plain and with --color
#   vs  the plain text (--to text, the default), each into a new file and to standard output
# The commands alternate, so a change of machine load falls on all; every figure is the median of
# RUNS runs (default 5), wall time and processor time (user and system). On a machine of more
# than two cores the whole script keeps to cores 0 and 1 (taskset). Each run writes into a new
# folder, as bench/tone_and_batch.sh does.
#
# Usage: bench/ansi_html.sh [BUILD_DIR]   (default: build/cli-release, as bench/run.sh)
set -euo pipefail
export LC_ALL=C

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$source_dir/bench/measure.sh"
keep_to_two_cores "$@"
build_dir=${1:-$source_dir/build/cli-release}
runs=${RUNS:-5}

if [[ ! -f $build_dir/build.ninja ]]; then
  cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTONQUIL_BUILD_TESTS=OFF -DTONQUIL_BUILD_GUI=OFF >/dev/null
fi
ninja -C "$build_dir" -j2 tonquil-cli tonquil-bench-picture >/dev/null
bin=$(cd "$build_dir" && pwd)/bin
cli=$bin/tonquil-cli

work=$(mktemp -d "${TMPDIR:-/tmp}/tonquil-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bin/tonquil-bench-picture" 6000 4000 "$work/photo.jpg"
cp "$source_dir/examples/grayscale.txt" "$work/grayscale.txt"
cd "$work"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Wall and processor seconds of one run, as "WALL CPU".
times_of() {
  local start=$EPOCHREALTIME
  /usr/bin/time -f "%U %S" -o "$work/times" "$@" >/dev/null
  awk -v a="$start" -v b="$EPOCHREALTIME" 'END { printf "%.4f %s\n", b - a, $1 + $2 }' "$work/times"
}

# NAME into a file, or NAME-out to standard output (which times_of discards).
command_of() {
  local output=(--output out/art)
  [[ $1 == *-out ]] && output=()
  case ${1%-out} in
    text) command=(env -u COLORTERM "$cli" "${output[@]}" photo.jpg) ;;
    ansi24) command=(env COLORTERM=truecolor "$cli" --to ansi "${output[@]}" photo.jpg) ;;
    ansi256) command=(env -u COLORTERM "$cli" --to ansi "${output[@]}" photo.jpg) ;;
    html) command=("$cli" --to html "${output[@]}" photo.jpg) ;;
    colour) command=("$cli" --to html --color "${output[@]}" photo.jpg) ;;
  esac
}

kinds=(text ansi24 ansi256 html colour)
names=("${kinds[@]}" "${kinds[@]/%/-out}")
declare -A wall cpu bytes
# Warm the page cache and the loader, and note each output's size.
for name in "${kinds[@]}"; do
  command_of "$name"
  rm -rf out && mkdir out
  "${command[@]}"
  bytes[$name]=$(stat -c %s out/art)
done
for ((run = 0; run < runs; run++)); do
  for name in "${names[@]}"; do
    command_of "$name"
    rm -rf out && mkdir out
    read -r w c < <(times_of "${command[@]}")
    wall[$name]+="$w "
    cpu[$name]+="$c "
  done
done
# Each list of figures is one string; splitting it into its words is the point.
# shellcheck disable=SC2086
m() { printf '%s\n' $1 | median; }
for place in file out; do
  suffix=""
  [[ $place == out ]] && suffix=-out
  tw=$(m "${wall[text$suffix]}") tc=$(m "${cpu[text$suffix]}")
  if [[ $place == file ]]; then
    echo "6000x4000 JPEG at full size on $(cores_used), $runs runs each (target: at most 1.5 x text)"
    echo "into a new file (--output):"
  else
    echo "to standard output, discarded:"
  fi
  printf '  %-32s %8s s wall %8s s processor %11s bytes\n' "--to text" "$tw" "$tc" "${bytes[text]}"
  for kind in ansi24 ansi256 html colour; do
    case $kind in
      ansi24) label="--to ansi, COLORTERM=truecolor" ;;
      ansi256) label="--to ansi, 256 colours" ;;
      html) label="--to html" ;;
      colour) label="--to html --color" ;;
    esac
    w=$(m "${wall[$kind$suffix]}") c=$(m "${cpu[$kind$suffix]}")
    printf '  %-32s %8s s wall %8s s processor %11s bytes  %s x text (wall), %s x (processor)\n' \
      "$label" "$w" "$c" "${bytes[$kind]}" "$(ratio "$w" "$tw")" "$(ratio "$c" "$tc")"
  done
done
