#!/bin/sh
# Files an earlier run left must not pass for this one's: a --jobs run that
# cannot start removes the old summary.csv first, and a temporary file left
# by a run killed while writing goes at the next start in that folder
# (only ours, only when its writer is gone).
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
BIN="$BUILD/kiv-batch"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
SPECTRUM=$SOURCE/tests/data/columns/C1s_sample.csv
printf 'Component|Change|New|1\nSpectrum|Save|Components\n' > job.lrn

# A --jobs run whose folder of jobs cannot be made.
printf 'old rows\n' > summary.csv
printf 'not a folder\n' > kiv-jobs
"$BIN" --jobs 1 job.lrn "$SPECTRUM" "$SPECTRUM" > /dev/null 2> err.txt && fail "a run without its folder exited 0"
grep -q 'NO summary written' err.txt || fail "no message: $(cat err.txt)"
[ -e summary.csv ] && fail "the old summary.csv was left: $(cat summary.csv)"
rm kiv-jobs

# Temporaries: a killed writer's goes; a live writer's, and files not ours, stay.
printf 'half a table' > comps.dat.2147483646.tmp
printf 'being written' > peaks.dat.$$.tmp
printf 'a file of the user' > notes.tmp
printf 'a file of the user' > notes.1x.tmp
"$BIN" job.lrn "$SPECTRUM" > /dev/null 2> err.txt || fail "the run failed: $(cat err.txt)"
[ -e comps.dat.2147483646.tmp ] && fail "a killed run's temporary file was left"
for f in peaks.dat.$$.tmp notes.tmp notes.1x.tmp; do [ -e "$f" ] || fail "$f was removed"; done
[ -s comps.dat ] || fail "no comps.dat"
ls | grep -q "comps.dat.*tmp" && fail "the run left a temporary: $(ls)"

# A run killed while it writes: the next start cleans up after it.
awk 'BEGIN { print "Component|Change|New|1"; for (i = 0; i < 400; i++) print "Spectrum|Save|Components" }' > many.lrn
for attempt in 1 2 3 4 5 6 7 8; do
    "$BIN" many.lrn "$SPECTRUM" > /dev/null 2>&1 &
    pid=$!
    sleep 0.$attempt
    kill -9 $pid 2>/dev/null
    wait $pid 2>/dev/null
done
"$BIN" job.lrn "$SPECTRUM" > /dev/null 2> err.txt || fail "the run after the kills failed: $(cat err.txt)"
left=$(ls | grep '^comps\.dat\..*\.tmp$')
[ -z "$left" ] || fail "temporaries left after a killed run: $left"
echo "stale files: ok"
