#!/usr/bin/env bash
# Measures what the output kinds beyond text cost, against the plain conversion timed in the same
# loop, on the 6000 x 4000 JPEG photograph:
#   (a) --to png --font FONT (16 px) --width 200  vs  --width 200
#   (b) peak resident memory of both, and the PNG's own rows (one line of cells)
# The commands alternate, so a change of machine load falls on both; every figure is the median of
# RUNS runs (default 5), wall and processor time. On a machine of more than two cores the whole
# script keeps to cores 0 and 1 (taskset).
#
# Usage: bench/art_kinds.sh [BUILD_DIR]   (default: build/cli-release, as bench/run.sh)
# Needs: GNU time (/usr/bin/time), fonts-dejavu-core.
set -euo pipefail
export LC_ALL=C

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$source_dir/bench/measure.sh"
keep_to_two_cores "$@"
build_dir=${1:-$source_dir/build/cli-release}
runs=${RUNS:-5}
font=${FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf}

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

plain=("$cli" --width 200 --output out/art.txt photo.jpg)
png=("$cli" --width 200 --to png --font "$font" --font-size 16 --output out/art.png photo.jpg)
# Once beforehand, kept for the sizes below (and to warm the disk cache).
mkdir out
"${plain[@]}" && "${png[@]}" && mv out/art.txt out/art.png .
declare -A wall cpu
for ((run = 0; run < runs; run++)); do
  for name in plain png; do
    if [[ $name == plain ]]; then command=("${plain[@]}"); else command=("${png[@]}"); fi
    rm -rf out && mkdir out
    read -r w c < <(times_of "${command[@]}")
    wall[$name]+="$w "
    cpu[$name]+="$c "
  done
done
# Each list of figures is one string; splitting it into its words is the point.
# shellcheck disable=SC2086
m() { printf '%s\n' $1 | median; }
p=$(m "${wall[plain]}") g=$(m "${wall[png]}")
pc=$(m "${cpu[plain]}") gc=$(m "${cpu[png]}")
echo "(a) 6000x4000 JPEG at --width 200 on $(cores_used), wall: text ${p}s," \
  "--to png ${g}s ($(ratio "$g" "$p") x text; at most 3)"
echo "    processor: text ${pc}s, --to png ${gc}s ($(ratio "$gc" "$pc") x)"
rss_plain=$(time_field "Maximum resident set size" "${plain[@]}")
rss_png=$(time_field "Maximum resident set size" "${png[@]}")
# One line of cells, gray: the PNG's width times a line's height, from the PNG's header.
read -r png_width png_height < <(od -An -tu1 -j16 -N8 art.png |
  awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
lines=$(grep -c '' art.txt)
rows_kib=$((png_width * (png_height / lines) / 1024))
echo "(b) peak memory: text ${rss_plain} KiB, --to png ${rss_png} KiB" \
  "($((rss_png - rss_plain)) KiB more; the PNG's own rows ${rows_kib} KiB;" \
  "at most 6144 KiB beyond them); the PNG ${png_width} x ${png_height}"
