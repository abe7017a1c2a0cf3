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
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$source_dir/bench/measure.sh"
start_bench "$@"
font=${FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf}

build_programs tonquil-bench-picture
enter_work_folder
"$bin/tonquil-bench-picture" 6000 4000 photo.jpg

plain=("$cli" --width 200 --output out/art.txt photo.jpg)
png=("$cli" --width 200 --to png --font "$font" --font-size 16 --output out/art.png photo.jpg)
# Once beforehand, kept for the sizes below (and to warm the disk cache).
mkdir out
"${plain[@]}" && "${png[@]}" && mv out/art.txt out/art.png .
command_of() {
  if [[ $1 == plain ]]; then command=("${plain[@]}"); else command=("${png[@]}"); fi
}
time_in_turn plain png
p=$(median_of "${wall[plain]}") g=$(median_of "${wall[png]}")
pc=$(median_of "${cpu[plain]}") gc=$(median_of "${cpu[png]}")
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
