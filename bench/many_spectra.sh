#!/bin/sh
# Throughput of kiv-batch over many spectra: COUNT synthetic spectra of
# CHANNELS channels (three Gauss peaks on a Shirley background, seeds 1..COUNT)
# evaluated with the model of demo/many.lrn (Shirley, three Gauss peaks, fit,
# the three result files; no plot export) by kiv-batch --jobs 1 and --jobs 2.
#
#   bench/many_spectra.sh BUILD_DIR [COUNT [CHANNELS [JOBS...]]]
#   bench/many_spectra.sh build 1000 1000 1 2
#
# Prints spectra per second for each job count and checks that every
# spectrum gave three rows in summary.csv.
set -eu
BUILD=$(cd "${1:?usage: many_spectra.sh BUILD_DIR [COUNT [CHANNELS [JOBS...]]]}" && pwd)
COUNT=${2:-1000}
CHANNELS=${3:-1000}
shift $(( $# < 3 ? $# : 3 ))
[ $# -gt 0 ] || set -- 1 2
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

mkdir "$WORK/in"
i=1
while [ $i -le "$COUNT" ]; do
    "$BUILD/kiv-synth" --seed $i --background shirley --peaks 3 --channels "$CHANNELS" \
        "$WORK/in/$(printf 's%05d' $i).txt"
    i=$((i + 1))
done
grep -v -e '^Component|Advance|Root' -e '^Spectrum|Export plot' "$SOURCE/demo/many.lrn" > "$WORK/model.lrn"

now() { date +%s.%N; }
echo "kiv-batch: $COUNT spectra of $CHANNELS channels, Shirley + 3 Gauss, fit and result files"
echo "cores: $(nproc)"
for jobs in "$@"; do
    mkdir "$WORK/run$jobs"
    cd "$WORK/run$jobs"
    start=$(now)
    status=0
    "$BUILD/kiv-batch" --jobs "$jobs" "$WORK/model.lrn" "$WORK"/in/*.txt 2> progress.txt || status=$?
    end=$(now)
    rows=$(($(wc -l < summary.csv) - 1))
    failed=$(grep -c FAILED progress.txt || true)
    awk -v n="$COUNT" -v s="$start" -v e="$end" -v j="$jobs" -v r="$rows" -v f="$failed" 'BEGIN {
        printf "jobs %d: %.1f s, %.2f spectra/s, %d summary rows, %d failed\n", j, e - s, n / (e - s), r, f }'
    [ $status -eq 0 ] || echo "  (exit status $status; see the FAILED lines)" >&2
    cd "$SOURCE"
done
