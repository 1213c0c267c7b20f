#!/bin/sh
# Builds the fuzz targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for SECONDS (default 600).
# Usage: fuzz/run_fuzz.sh [SECONDS] [target...]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
[ $# -gt 0 ] && shift
targets=${*:-"fuzz_vamas fuzz_text fuzz_binary fuzz_batch"}
build=$here/build-fuzz
if ! command -v clang++ >/dev/null 2>&1; then
  apt-get install -y clang libclang-rt-14-dev
fi
# ccache has handed clang broken preprocessor output here ("<built-in>: source
# file is not valid UTF-8"); the sanitizer build goes without it.
export CCACHE_DISABLE=1
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DKIV_FUZZ=ON -DKIV_SANITIZE=ON -DKIV_GUI=OFF \
  -DKIV_TESTS=OFF -DKIV_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target $targets
for t in $targets; do
  corpus=$build/corpus/$t
  mkdir -p "$corpus" "$build/crashes/$t"
  case $t in
    fuzz_vamas) cp "$here"/tests/data/vamas/vamas.vms "$here"/tests/data/vamas/aes_staib.vms "$corpus"/ ;;
    fuzz_text) cp "$here"/tests/data/columns/C1s_sample.csv "$here"/tests/data/columns/mm-specs.xy "$corpus"/
      [ -d "$here/tests/data/exports" ] && cp "$here"/tests/data/exports/* "$corpus"/
      [ -d "$here/tests/data/scienta" ] && cp "$here"/tests/data/scienta/* "$corpus"/ ;;
  esac
  options="-max_len=65536"
  if [ $t = fuzz_batch ]; then
    # Inputs are choices of lines and answers, not files; the faults found so far seed it.
    cp "$here"/tests/data/fuzz_batch/* "$corpus"/
    options="-max_len=1024 -len_control=0 -malloc_limit_mb=512"
  else
    [ -d "$here/tests/data/fuzz" ] && cp "$here"/tests/data/fuzz/* "$corpus"/ 2>/dev/null || true
  fi
  echo "== $t for $seconds s"
  "$build/$t" -max_total_time="$seconds" $options -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/crashes/$t/" "$corpus" 2>&1 | tail -n 12
done
