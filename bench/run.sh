#!/usr/bin/env bash
# Measures tonquil-cli on a generated 6000 x 4000 picture against baselines timed in the same run:
#   (a) tonquil-cli end to end on the JPEG   vs  djpeg -outfile /dev/null on the same JPEG
#   (b) the conversion pass alone            vs  writing as many bytes to a file in one go
#   (c) tonquil-cli's peak resident memory   vs  4 bytes per pixel + 32 MiB
# Every figure is the median of RUNS runs (default 5).
#
# Usage: bench/run.sh [BUILD_DIR]   (default: build/cli-release, configured as Release if new)
# Needs: cmake, ninja, djpeg (libjpeg-turbo-progs), GNU time (/usr/bin/time).
set -euo pipefail
export LC_ALL=C

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-$source_dir/build/cli-release}
runs=${RUNS:-5}
width=${WIDTH:-6000}
height=${HEIGHT:-4000}

for tool in djpeg /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done

if [[ ! -f $build_dir/build.ninja ]]; then
  cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTONQUIL_BUILD_TESTS=OFF -DTONQUIL_BUILD_GUI=OFF >/dev/null
fi
ninja -C "$build_dir" -j2 tonquil-cli tonquil-bench-picture tonquil-bench-convert >/dev/null
bin=$build_dir/bin

work=$(mktemp -d "${TMPDIR:-/tmp}/tonquil-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bin/tonquil-bench-picture" "$width" "$height" "$work/photo.jpg" "$work/photo.png"
cp "$source_dir/examples/grayscale.txt" "$work/grayscale.txt"
cd "$work"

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

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "picture ${width}x${height}: JPEG $(stat -c %s photo.jpg) bytes, PNG $(stat -c %s photo.png) bytes; $runs runs each"

# Warm the page cache and the dynamic loader before timing.
djpeg -outfile /dev/null photo.jpg
"$bin/tonquil-cli" photo.jpg >/dev/null

# (a) The two commands alternate, so a change of machine load falls on both.
# The huge-page run only shows how much of the time goes to faulting in fresh memory.
djpeg_times=() cli_times=() file_times=() huge_times=() png_times=()
for ((run = 0; run < runs; run++)); do
  djpeg_times+=("$(seconds djpeg -outfile /dev/null photo.jpg)")
  cli_times+=("$(seconds "$bin/tonquil-cli" photo.jpg)")
  file_times+=("$(seconds "$bin/tonquil-cli" --output art.txt photo.jpg)")
  huge_times+=("$(GLIBC_TUNABLES=glibc.malloc.hugetlb=1 seconds "$bin/tonquil-cli" photo.jpg)")
  png_times+=("$(seconds "$bin/tonquil-cli" photo.png)")
done
djpeg_median=$(printf '%s\n' "${djpeg_times[@]}" | median)
cli_median=$(printf '%s\n' "${cli_times[@]}" | median)
file_median=$(printf '%s\n' "${file_times[@]}" | median)
huge_median=$(printf '%s\n' "${huge_times[@]}" | median)
png_median=$(printf '%s\n' "${png_times[@]}" | median)
faults_field="Minor (reclaiming a frame) page faults"
echo
echo "(a) end to end on the JPEG (target: at most 1.6)"
echo "    djpeg -outfile /dev/null           ${djpeg_median} s"
echo "    tonquil-cli photo.jpg >/dev/null   ${cli_median} s   ratio $(ratio "$cli_median" "$djpeg_median")"
echo "    tonquil-cli --output art.txt       ${file_median} s   ratio $(ratio "$file_median" "$djpeg_median")"
echo "    tonquil-cli photo.jpg, huge pages  ${huge_median} s   ratio $(ratio "$huge_median" "$djpeg_median")   (glibc.malloc.hugetlb=1)"
echo "    tonquil-cli photo.png >/dev/null   ${png_median} s   (for comparison)"
echo "    minor page faults: djpeg $(time_field "$faults_field" djpeg -outfile /dev/null photo.jpg)," \
  "tonquil-cli $(time_field "$faults_field" "$bin/tonquil-cli" photo.jpg)"

echo
echo "(b) conversion pass alone, picture in memory, into a file (target: at most 2)"
"$bin/tonquil-bench-convert" grayscale.txt photo.png pass.txt "$runs" | sed 's/^/    /'

# (c)
budget_kib=$(( (4 * width * height + 32 * 1024 * 1024) / 1024 ))
echo
echo "(c) peak memory (target: at most 4 bytes per pixel + 32 MiB = ${budget_kib} KiB)"
for picture in photo.jpg photo.png; do
  peaks=()
  for ((run = 0; run < runs; run++)); do
    peaks+=("$(time_field "Maximum resident set size" "$bin/tonquil-cli" --output art.txt "$picture")")
  done
  peak=$(printf '%s\n' "${peaks[@]}" | median)
  echo "    tonquil-cli $picture   ${peak} KiB   ratio to budget $(ratio "$peak" "$budget_kib")"
done
