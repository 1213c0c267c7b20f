#!/bin/sh
# The whole evaluation of the headless round trip, run in the GUI: the result
# files it writes equal those of kiv-batch on the same batch file, and the
# lines the GUI recorded in kiv.log replay headless to the same peak table.
set -u
BUILD=$1
SOURCE=$2
DATA="$SOURCE/tests/data/columns/C1s_sample.csv"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

{
    echo "File|Spectrum|Load...|$DATA"
    echo "Spectrum|Correct|Energy scale|Adjust|0.1|1"
    echo "Spectrum|Correct|Smooth|Quadratic Classic|5"
    cat "$SOURCE/tests/data/batches/c1s_model.lrn"
} > "$WORK/model.lrn"

mkdir -p "$WORK/headless" "$WORK/gui" "$WORK/replay"
(cd "$WORK/headless" && "$BUILD/kiv-batch" ../model.lrn > out.txt 2> err.txt) ||
    { cat "$WORK/headless/err.txt" >&2; fail "kiv-batch failed"; }

{ cat "$WORK/model.lrn"; echo "File|Exit"; } > "$WORK/gui.lrn"
status=0
(cd "$WORK/gui" && timeout 180 "$BUILD/kiv" --execute ../gui.lrn > out.txt 2>&1) || status=$?
[ "$status" -eq 0 ] || { cat "$WORK/gui/out.txt" >&2; fail "kiv did not end by itself (status $status)"; }

for f in comps.dat peaks.dat params.lrn; do
    [ -s "$WORK/gui/$f" ] || fail "the GUI wrote no $f"
    cmp -s "$WORK/headless/$f" "$WORK/gui/$f" || fail "$f differs between the GUI and kiv-batch"
done

cp "$WORK/gui/kiv.log" "$WORK/replay.lrn"
(cd "$WORK/replay" && "$BUILD/kiv-batch" ../replay.lrn > out.txt 2> err.txt) ||
    { cat "$WORK/replay/err.txt" >&2; fail "replaying the GUI's kiv.log failed"; }
cmp -s "$WORK/gui/peaks.dat" "$WORK/replay/peaks.dat" || fail "the GUI's recorded lines replay to another peaks.dat"
echo "GUI round trip: ok"
