#!/bin/sh
# A whole evaluation in kiv-batch: load, correct, build a Shirley background,
# three peaks with links and an X-ray satellite set, exclude a range, adjust,
# fit, write the three result files and the reports. Then:
#  - a second run gives byte-identical result files;
#  - the saved params.lrn, run after the same load and corrections, rebuilds
#    the same components (it saves an identical params.lrn);
#  - the lines the first run recorded in kiv.log, replayed, give the same
#    peaks.dat.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
BIN="$BUILD/kiv-batch"
DATA="$SOURCE/tests/data/columns/C1s_sample.csv"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

LOAD="File|Spectrum|Load...|$DATA"
CORRECT='Spectrum|Correct|Energy scale|Adjust|0.1|1
Spectrum|Correct|Smooth|Quadratic Classic|5'

{
    echo "# Evaluation of a C 1s spectrum"
    echo "$LOAD"
    echo "$CORRECT"
    cat "$SOURCE/tests/data/batches/c1s_model.lrn"
    cat <<BATCH
Spectrum|Print|Print...
Component|Print|Print
BATCH
} > "$WORK/model.lrn"

# run DIR BATCHFILE: a fresh working directory per run (kiv.log, result files).
run() {
    mkdir -p "$WORK/$1"
    (cd "$WORK/$1" && "$BIN" "$2" > out.txt 2> err.txt) || {
        cat "$WORK/$1/err.txt" >&2
        fail "kiv-batch failed in $1"
    }
}

run first "$WORK/model.lrn"
run second "$WORK/model.lrn"
for f in comps.dat peaks.dat params.lrn; do
    [ -s "$WORK/first/$f" ] || fail "$f missing or empty"
    cmp -s "$WORK/first/$f" "$WORK/second/$f" || fail "$f differs between two runs"
done

# CR LF on every line of every file.
for f in comps.dat peaks.dat params.lrn; do
    lines=$(wc -l < "$WORK/first/$f")
    crlf=$(grep -c "$(printf '\r')\$" "$WORK/first/$f")
    [ "$lines" -eq "$crlf" ] || fail "$f has lines without CR LF"
done

# Three peaks in the table (comment lines may name them), their shares of
# the summed area adding up to 100.
[ "$(grep -v '^#' "$WORK/first/peaks.dat" | grep -c 'Peak_Gauss')" -eq 3 ] || fail "peaks.dat does not list three peaks"
grep -v '^#' "$WORK/first/peaks.dat" | awk '{ s += $2 } END { exit !(s > 99.98 && s < 100.02) }' ||
    fail "shares in peaks.dat do not add up to 100"

# The reports reached the Print page.
grep -q 'It contains 5 components' "$WORK/first/out.txt" || fail "spectrum report missing"
grep -q 'slave parameters are linked to' "$WORK/first/out.txt" || fail "link map missing"

# The result files stay out of the log: it holds the commands only.
grep -q '^Spectrum|Save|Parameters$' "$WORK/first/kiv.log" || fail "save command not logged"
if grep -q 'Created by' "$WORK/first/kiv.log"; then fail "result file lines in kiv.log"; fi

# params.lrn rebuilds the same components.
{
    echo "$LOAD"
    echo "$CORRECT"
    tr -d '\r' < "$WORK/first/params.lrn"
    echo "Spectrum|Save|Parameters"
} > "$WORK/rebuild.lrn"
run rebuild "$WORK/rebuild.lrn"
cmp -s "$WORK/first/params.lrn" "$WORK/rebuild/params.lrn" || fail "params.lrn does not rebuild the same components"

# kiv.log replays as it stands to the same peak table.
cp "$WORK/first/kiv.log" "$WORK/replay.lrn"
run replay "$WORK/replay.lrn"
cmp -s "$WORK/first/peaks.dat" "$WORK/replay/peaks.dat" || fail "replaying kiv.log gives another peaks.dat"

echo "commands round trip: ok"
