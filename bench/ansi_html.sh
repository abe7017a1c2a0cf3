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
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$source_dir/bench/measure.sh"
start_bench "$@"

build_programs tonquil-bench-picture
enter_work_folder
"$bin/tonquil-bench-picture" 6000 4000 photo.jpg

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
declare -A bytes
# Warm the page cache and the loader, and note each output's size.
for name in "${kinds[@]}"; do
  command_of "$name"
  rm -rf out && mkdir out
  "${command[@]}"
  bytes[$name]=$(stat -c %s out/art)
done
time_in_turn "${names[@]}"
for place in file out; do
  suffix=""
  [[ $place == out ]] && suffix=-out
  tw=$(median_of "${wall[text$suffix]}") tc=$(median_of "${cpu[text$suffix]}")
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
    w=$(median_of "${wall[$kind$suffix]}") c=$(median_of "${cpu[$kind$suffix]}")
    printf '  %-32s %8s s wall %8s s processor %11s bytes  %s x text (wall), %s x (processor)\n' \
      "$label" "$w" "$c" "${bytes[$kind]}" "$(ratio "$w" "$tw")" "$(ratio "$c" "$tc")"
  done
done
