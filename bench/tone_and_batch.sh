#!/usr/bin/env bash
# Measures what tonquil-cli's options beyond the plain conversion cost, against the plain run timed
# in the same loop:
#   (a) --dither (Floyd-Steinberg) and --dither=ordered on a 6000 x 4000 JPEG  vs  no option
#   (b) peak resident memory of each of (a)'s three commands
#   (c) --output-dir with --jobs 2 over COUNT pictures (default 20, 1500 x 1000 JPEGs)
#       vs  --jobs 1 over the same, and vs no --jobs (one at a time on two threads)
# The commands of each group alternate, so a change of machine load falls on all; every figure is
# the median of RUNS runs (default 5). Beside wall time, (a) and (c) give the processor time (user
# and system) the runs took, which a busy machine disturbs less. On a machine of more than two
# cores the whole script keeps to cores 0 and 1 (taskset). Each run writes into a new folder:
# replacing the files of the run just before would also time the disk, which must finish writing
# them out before it can free them.
#
# Usage: bench/tone_and_batch.sh [BUILD_DIR]   (default: build/cli-release, as bench/run.sh)
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$source_dir/bench/measure.sh"
start_bench "$@"
count=${COUNT:-20}

build_programs tonquil-bench-picture
enter_work_folder
"$bin/tonquil-bench-picture" 6000 4000 photo.jpg
mkdir many
for ((i = 0; i < count; i++)); do
  "$bin/tonquil-bench-picture" 1500 1000 "many/p$i.jpg"
done

"$cli" --output art.txt photo.jpg
command_of() {
  case $1 in
    plain) command=("$cli" --output out/art.txt photo.jpg) ;;
    fs) command=("$cli" --dither --output out/art.txt photo.jpg) ;;
    ordered) command=("$cli" --dither=ordered --output out/art.txt photo.jpg) ;;
    default) command=("$cli" --output-dir out many/*.jpg) ;;
    one) command=("$cli" --output-dir out --jobs 1 many/*.jpg) ;;
    two) command=("$cli" --output-dir out --jobs 2 many/*.jpg) ;;
  esac
}
time_in_turn plain fs ordered default one two
p=$(median_of "${wall[plain]}") f=$(median_of "${wall[fs]}") o=$(median_of "${wall[ordered]}")
pc=$(median_of "${cpu[plain]}") fc=$(median_of "${cpu[fs]}") oc=$(median_of "${cpu[ordered]}")
j0=$(median_of "${wall[default]}") j1=$(median_of "${wall[one]}") j2=$(median_of "${wall[two]}")
echo "(a) 6000x4000 JPEG, wall: plain ${p}s, --dither ${f}s ($(ratio "$f" "$p") x plain)," \
  "--dither=ordered ${o}s ($(ratio "$o" "$p") x plain)"
echo "    processor: plain ${pc}s, --dither ${fc}s ($(ratio "$fc" "$pc") x)," \
  "--dither=ordered ${oc}s ($(ratio "$oc" "$pc") x)"
rss_plain=$(time_field "Maximum resident set size" "$cli" --output art.txt photo.jpg)
rss_fs=$(time_field "Maximum resident set size" "$cli" --dither --output art.txt photo.jpg)
rss_ordered=$(time_field "Maximum resident set size" "$cli" --dither=ordered --output art.txt photo.jpg)
echo "(b) peak memory: plain ${rss_plain} KiB, --dither ${rss_fs} KiB," \
  "--dither=ordered ${rss_ordered} KiB"
echo "(c) $count pictures 1500x1000 on $(cores_used): --jobs 1 ${j1}s, --jobs 2 ${j2}s" \
  "($(ratio "$j1" "$j2") x faster); without --jobs ${j0}s (--jobs 2 $(ratio "$j0" "$j2") x faster," \
  "no --jobs $(ratio "$j1" "$j0") x faster than --jobs 1)"
