#!/bin/sh
# Side by side: our VAMAS load (recognition included) against xylib's xyconv
# on the same two generated files (100 blocks x 1000 points; 1 block x
# 1,000,000 points). Prints the median wall and CPU times of several runs,
# the ratio xyconv/ours (above 1: we are faster) and peak resident sizes.
# xyconv also writes its output file (to /dev/null's directory of the run).
# Usage: bench/spectrum_vs_xyconv.sh [DIR_WITH_bench_spectrum_load]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
bench=$build/bench_spectrum_load
[ -x "$bench" ] || { echo "build bench_spectrum_load first (in $build)"; exit 1; }
command -v xyconv >/dev/null 2>&1 || "$here/tools/install-deps" libxy-bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
KIV_BENCH_WRITE=$work "$bench"
runs=5
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for f in blocks100x1000.vms block1x1000000.vms; do
  : > "$work/xy_wall"; : > "$work/xy_cpu"; : > "$work/xy_rss"
  for i in $(seq $runs); do
    /usr/bin/time -f "%e %U %S %M" -o "$work/t" xyconv "$work/$f" "$work/out.xy" >/dev/null 2>&1
    read -r e u s m < "$work/t"
    echo "$e * 1000" | bc -l >> "$work/xy_wall"
    echo "($u + $s) * 1000" | bc -l >> "$work/xy_cpu"
    echo "$m" >> "$work/xy_rss"
  done
  xywall=$(median < "$work/xy_wall"); xycpu=$(median < "$work/xy_cpu"); xyrss=$(median < "$work/xy_rss")
  case $f in blocks*) filter=BM_LoadVamas100Blocks ;; *) filter=BM_LoadVamasMillionPoints ;; esac
  row=$("$bench" --benchmark_filter=$filter --benchmark_repetitions=$runs --benchmark_report_aggregates_only=true \
          --benchmark_format=csv 2>/dev/null | grep "_median")
  ourwall=$(echo "$row" | cut -d, -f3); ourcpu=$(echo "$row" | cut -d, -f4)
  /usr/bin/time -f "%M" -o "$work/r" "$bench" --benchmark_filter=$filter --benchmark_min_time=0.01 >/dev/null 2>&1
  ourrss=$(cat "$work/r")
  printf '%s\n  ours:   wall %8.1f ms  cpu %8.1f ms  peak RSS %6s kB (one process, startup included)\n' "$f" "$ourwall" "$ourcpu" "$ourrss"
  printf '  xyconv: wall %8.1f ms  cpu %8.1f ms  peak RSS %6s kB (process start and output included)\n' "$xywall" "$xycpu" "$xyrss"
  printf '  xyconv/ours: wall %.2f  cpu %.2f\n' "$(echo "$xywall / $ourwall" | bc -l)" "$(echo "$xycpu / $ourcpu" | bc -l)"
done
