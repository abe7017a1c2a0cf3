#!/usr/bin/env bash
# Measures tonquil-cli.exe under wine64 against the Linux tonquil-cli, side by side in one run,
# on a generated 6000 x 4000 JPEG: the median wall time of RUNS runs (default 5) and the peak
# resident memory of each, beside wine's own cost (tonquil-cli.exe --version) measured in the
# same run; then the peak memory of both on a 16000 x 16000 JPEG. Both are Release builds without
# the window. A wineserver runs for the whole measurement, so wine's start-up is the only overhead
# left in its figures, and --version shows how much that is. On a machine of more than two cores
# the whole script keeps to cores 0 and 1 (taskset).
#
# Usage: bench/windows.sh   (builds build/cli-release and build/windows-x64-release as needed)
set -euo pipefail
export LC_ALL=C

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$source_dir/bench/measure.sh"
keep_to_two_cores "$@"
linux_build=$source_dir/build/cli-release
windows_build=$source_dir/build/windows-x64-release
runs=${RUNS:-5}

configure_release "$linux_build"
configure_release "$windows_build" \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-mingw-x86_64.cmake"
ninja -C "$linux_build" -j2 tonquil-cli tonquil-bench-picture >/dev/null
ninja -C "$windows_build" -j2 tonquil-cli >/dev/null

export WINEPREFIX=$windows_build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
setsid wineserver -p </dev/null >/dev/null 2>&1 || true
work=$(mktemp -d "${TMPDIR:-/tmp}/tonquil-bench.XXXXXX")
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
setsid -w wineboot -i </dev/null >/dev/null 2>&1

"$linux_build/bin/tonquil-bench-picture" 6000 4000 "$work/photo.jpg" "$work/photo.png"
"$linux_build/bin/tonquil-bench-picture" 16000 16000 "$work/huge.jpg"
cp "$source_dir/examples/grayscale.txt" "$work/grayscale.txt"
cd "$work"

peak_kib() { time_field "Maximum resident set size" "$@"; }

linux=("$linux_build/bin/tonquil-cli" photo.jpg)
windows=(wine "$windows_build/bin/tonquil-cli.exe" photo.jpg)
# Both must write the same number of bytes before their times mean anything.
[ "$("${linux[@]}" | wc -c)" = "$("${windows[@]}" | wc -c)" ] || { echo "bench: outputs differ in size" >&2; exit 1; }

start=(wine "$windows_build/bin/tonquil-cli.exe" --version)
linux_times=() windows_times=() start_times=()
for ((i = 0; i < runs; i++)); do
  linux_times+=("$(seconds "${linux[@]}")")
  windows_times+=("$(seconds "${windows[@]}")")
  start_times+=("$(seconds "${start[@]}")")
done
linux_median=$(printf '%s\n' "${linux_times[@]}" | median)
windows_median=$(printf '%s\n' "${windows_times[@]}" | median)
start_median=$(printf '%s\n' "${start_times[@]}" | median)
linux_peak=$(peak_kib "${linux[@]}")
windows_peak=$(peak_kib "${windows[@]}")
start_peak=$(peak_kib "${start[@]}")
linux_huge=$(peak_kib "$linux_build/bin/tonquil-cli" huge.jpg)
windows_huge=$(peak_kib wine "$windows_build/bin/tonquil-cli.exe" huge.jpg)
awk -v l="$linux_median" -v w="$windows_median" -v s="$start_median" -v lp="$linux_peak" \
  -v wp="$windows_peak" -v sp="$start_peak" -v lh="$linux_huge" -v wh="$windows_huge" -v n="$runs" -v cores="$(cores_used)" 'BEGIN {
  printf "6000x4000 JPEG, median of %d runs on %s\n", n, cores
  printf "  Linux tonquil-cli:                     %.3f s, peak %.1f MiB\n", l, lp / 1024
  printf "  tonquil-cli.exe --version under wine:  %.3f s, peak %.1f MiB\n", s, sp / 1024
  printf "  tonquil-cli.exe under wine64:          %.3f s, peak %.1f MiB\n", w, wp / 1024
  printf "  time beyond wine start / Linux time:   %.2f (target: at most 1.3)\n", (w - s) / l
  printf "  memory beyond wine start:              %.1f MiB (target: at most 8)\n", (wp - sp) / 1024
  printf "16000x16000 JPEG, peak memory\n"
  printf "  Linux tonquil-cli:                     %.1f MiB\n", lh / 1024
  printf "  tonquil-cli.exe under wine64:          %.1f MiB\n", wh / 1024
}'
