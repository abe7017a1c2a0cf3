#!/usr/bin/env bash
# Measures the terminal's and the web page's text art against the plain text timed in the same
# loop, on a 6000 x 4000 JPEG at full size:
#   --to ansi in 24-bit colour (COLORTERM=truecolor) and in the 256-colour palette,
#   --to html plain and with --color
#   vs  the plain text (--to text, the default)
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

command_of() {
  case $1 in
    text) command=(env -u COLORTERM "$cli" --output out/art photo.jpg) ;;
    ansi24) command=(env COLORTERM=truecolor "$cli" --to ansi --output out/art photo.jpg) ;;
    ansi256) command=(env -u COLORTERM "$cli" --to ansi --output out/art photo.jpg) ;;
    html) command=("$cli" --to html --output out/art photo.jpg) ;;
    colour) command=("$cli" --to html --color --output out/art photo.jpg) ;;
  esac
}

names=(text ansi24 ansi256 html colour)
declare -A wall cpu bytes
# Warm the page cache and the loader, and note each output's size.
for name in "${names[@]}"; do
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
tw=$(m "${wall[text]}") tc=$(m "${cpu[text]}")
echo "6000x4000 JPEG at full size on $(cores_used), $runs runs each (target: at most 1.5 x text)"
printf '  %-34s %8s s wall %8s s processor %12s bytes\n' "--to text" "$tw" "$tc" "${bytes[text]}"
for name in ansi24 ansi256 html colour; do
  case $name in
    ansi24) label="--to ansi, COLORTERM=truecolor" ;;
    ansi256) label="--to ansi, 256 colours" ;;
    html) label="--to html" ;;
    colour) label="--to html --color" ;;
  esac
  w=$(m "${wall[$name]}") c=$(m "${cpu[$name]}")
  printf '  %-34s %8s s wall %8s s processor %12s bytes   %s x text (wall), %s x (processor)\n' \
    "$label" "$w" "$c" "${bytes[$name]}" "$(ratio "$w" "$tw")" "$(ratio "$c" "$tc")"
done
