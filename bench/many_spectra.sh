#!/bin/sh
# Throughput of kiv-batch over many spectra: COUNT synthetic spectra of
# CHANNELS channels (three Gauss peaks on a Shirley background, seeds 1..COUNT)
# evaluated with the model of demo/many.lrn (Shirley, three Gauss peaks, fit,
# the three result files; no plot export) by kiv-batch --jobs for each JOBS.
#
#   bench/many_spectra.sh BUILD_DIR [COUNT [CHANNELS [JOBS...]]]
#   bench/many_spectra.sh build 1000 1000 1 2
#
# Prints for each job count the spectra per second (wall clock, and from the
# CPU time the run used, which a busy machine does not distort), the mean
# per-spectrum split of the workers (start: fork to ready, by the clock; in
# CPU time: load; model: batch lines other than the fit and the saves; fit;
# output: result files and the summary rows; and the rest of the CPU time:
# forking, ending and the runner); checks that every
# spectrum gave three rows and that the first few equal single runs.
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

# The same spectra one at a time, as single runs give them.
SAME=$((COUNT < 10 ? COUNT : 10))
mkdir "$WORK/alone"
for f in $(ls "$WORK"/in/*.txt | head -n "$SAME"); do
    (cd "$WORK/alone" && "$BUILD/kiv-batch" --summary one.csv "$WORK/model.lrn" "$f" > /dev/null 2>&1 &&
        tail -n +2 one.csv >> rows.csv)
done

now() { date +%s.%N; }
cpu() { awk '{ print $14 + $15 + $16 + $17 }' /proc/$$/stat; }  # this shell's own and its children's ticks
echo "kiv-batch: $COUNT spectra of $CHANNELS channels, Shirley + 3 Gauss, fit and result files"
echo "cores: $(nproc); load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for jobs in "$@"; do
    mkdir "$WORK/run$jobs"
    cd "$WORK/run$jobs"
    ticks0=$(cpu)
    start=$(now)
    status=0
    "$BUILD/kiv-batch" --jobs "$jobs" --timings times.tsv "$WORK/model.lrn" "$WORK"/in/*.txt 2> progress.txt ||
        status=$?
    end=$(now)
    ticks1=$(cpu)
    rows=$(($(wc -l < summary.csv) - 1))
    failed=$(grep -c FAILED progress.txt || true)
    awk -v n="$COUNT" -v s="$start" -v e="$end" -v j="$jobs" -v r="$rows" -v f="$failed" \
        -v cpu=$(((ticks1 - ticks0))) -v hz="$(getconf CLK_TCK)" -v cores="$(nproc)" 'BEGIN {
        c = cpu / hz
        printf "jobs %d: %.1f s, %.2f spectra/s; CPU %.1f s = %.1f ms a spectrum, %.0f spectra/s on %d free cores; %d summary rows, %d failed\n",
            j, e - s, n / (e - s), c, 1000 * c / n, (c > 0 ? n * cores / c : 0), cores, r, f }'
    awk -F'\t' -v cpu=$(((ticks1 - ticks0))) -v hz="$(getconf CLK_TCK)" 'NR > 1 {
            s += $3; l += $4; m += $5; f += $6; o += $7; n++ }
        END { if (n == 0) exit
            t = (l + m + f + o) / n
            printf "  per spectrum: start %.2f ms by the clock; CPU ms: load %.2f, model %.2f, fit %.2f, output %.2f, processes and runner %.2f\n",
                1000 * s / n, 1000 * l / n, 1000 * m / n, 1000 * f / n, 1000 * o / n, 1000 * (cpu / hz / n - t) }' times.tsv
    [ $status -eq 0 ] || echo "  (exit status $status; see the FAILED lines)" >&2
    head -n $((3 * SAME + 1)) summary.csv | tail -n +2 | cmp -s - "$WORK/alone/rows.csv" ||
        echo "  RESULTS DIFFER from single runs of the first $SAME spectra" >&2
    cd "$SOURCE"
done
