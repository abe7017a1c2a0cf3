#!/usr/bin/env bash
# Measures tonquil-cli on generated photo-like pictures against baselines timed in the same run:
#   (a) tonquil-cli --output FILE on a 6000 x 4000 JPEG  vs  djpeg -outfile /dev/null on it
#       (replacing the file of the run before, and writing a new one), and to standard output
#   (b) tonquil-cli --width 200 on that JPEG             vs  djpeg -outfile /dev/null
#   (c) the conversion pass alone                        vs  writing as many bytes in one go
#   (d) tonquil-cli's peak resident memory on that JPEG, the same picture as PNG, and a
#       16000 x 16000 JPEG, against 6 MiB
# The commands of each pair alternate, so a change of machine load falls on both; every figure is
# the median of RUNS runs (default 5). On a machine of more than two cores the whole script keeps
# to cores 0 and 1 (taskset).
#
# Usage: bench/run.sh [BUILD_DIR]   (default: build/cli-release, configured as Release if new)
# Needs: cmake, ninja, djpeg (libjpeg-turbo-progs), GNU time (/usr/bin/time).
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$source_dir/bench/measure.sh"
start_bench "$@"
width=${WIDTH:-6000}
height=${HEIGHT:-4000}
huge=${HUGE_SIDE:-16000}

for tool in djpeg /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done

build_programs tonquil-bench-picture tonquil-bench-convert
enter_work_folder
"$bin/tonquil-bench-picture" "$width" "$height" photo.jpg photo.png
"$bin/tonquil-bench-picture" "$huge" "$huge" huge.jpg

echo "pictures: ${width}x${height} JPEG $(stat -c %s photo.jpg) bytes, PNG $(stat -c %s photo.png) bytes;" \
  "${huge}x${huge} JPEG $(stat -c %s huge.jpg) bytes; $runs runs each, on $(cores_used)"

# Warm the page cache and the dynamic loader before timing.
djpeg -outfile /dev/null photo.jpg
"$cli" --output art.txt photo.jpg

djpeg_times=() file_times=() new_times=() out_times=() small_times=() png_times=()
for ((run = 0; run < runs; run++)); do
  djpeg_times+=("$(seconds djpeg -outfile /dev/null photo.jpg)")
  file_times+=("$(seconds "$cli" --output art.txt photo.jpg)")
  rm -f new.txt
  new_times+=("$(seconds "$cli" --output new.txt photo.jpg)")
  out_times+=("$(seconds "$cli" photo.jpg)")
  small_times+=("$(seconds "$cli" --width 200 --output small.txt photo.jpg)")
  png_times+=("$(seconds "$cli" --output art.txt photo.png)")
done
djpeg_median=$(printf '%s\n' "${djpeg_times[@]}" | median)
file_median=$(printf '%s\n' "${file_times[@]}" | median)
new_median=$(printf '%s\n' "${new_times[@]}" | median)
out_median=$(printf '%s\n' "${out_times[@]}" | median)
small_median=$(printf '%s\n' "${small_times[@]}" | median)
png_median=$(printf '%s\n' "${png_times[@]}" | median)
echo
echo "(a) end to end on the JPEG (targets: --output at most 1.10, standard output at most 1.0)"
echo "    djpeg -outfile /dev/null           ${djpeg_median} s"
echo "    tonquil-cli --output art.txt       ${file_median} s   ratio $(ratio "$file_median" "$djpeg_median")"
echo "    tonquil-cli --output new.txt       ${new_median} s   ratio $(ratio "$new_median" "$djpeg_median")   (a new file)"
echo "    tonquil-cli photo.jpg >/dev/null   ${out_median} s   ratio $(ratio "$out_median" "$djpeg_median")"
echo "    tonquil-cli --output, the PNG      ${png_median} s   (for comparison)"
echo
echo "(b) --width 200 (a ${width}-pixel-wide photograph at a readable width)"
echo "    tonquil-cli --width 200 --output   ${small_median} s   ratio to djpeg $(ratio "$small_median" "$djpeg_median")"

echo
echo "(c) conversion pass alone, picture in memory, into a file"
"$bin/tonquil-bench-convert" grayscale.txt photo.png pass.txt "$runs" | sed 's/^/    /'

budget_kib=$((6 * 1024))
echo
echo "(d) peak memory (target: at most 6 MiB = ${budget_kib} KiB; tonquil-cli --help alone for scale)"
for picture in --help photo.jpg photo.png huge.jpg; do
  peaks=()
  for ((run = 0; run < runs; run++)); do
    if [[ $picture == --help ]]; then
      peaks+=("$(time_field "Maximum resident set size" "$cli" --help)")
    else
      peaks+=("$(time_field "Maximum resident set size" "$cli" --output art.txt "$picture")")
    fi
  done
  peak=$(printf '%s\n' "${peaks[@]}" | median)
  printf '    tonquil-cli %-10s %6s KiB   ratio to budget %s\n' "$picture" "$peak" "$(ratio "$peak" "$budget_kib")"
done
