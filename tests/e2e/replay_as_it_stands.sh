#!/bin/sh
# kiv.log, replayed as it stands in a folder holding only the spectra, gives
# byte-identical result files and exit 0, for the sequences that once
# replayed to other numbers:
#  - a batch executing another (once ran twice: a shift of 0.1 became 0.2);
#  - the batch given to kiv-batch (once recorded as an Execute line);
#  - two levels of nesting, a window chosen by its title, a window closed;
#  - a recording made with Batch|New (the recording replays too).
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
BIN="$BUILD/kiv-batch"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
RESULTS="comps.dat peaks.dat params.lrn model.lrn"

# A folder with the spectra alone.
spectra() {
    mkdir -p "$1"
    cp "$SOURCE/tests/data/columns/C1s_sample.csv" "$1/c1s.csv"
    cp "$SOURCE/tests/data/columns/C1s_sample.csv" "$1/other.csv"
}

# check NAME RECORDING: replays RECORDING in a fresh folder of spectra and
# compares the result files with those of folder NAME.
check() {
    spectra "$WORK/$1.replay"
    cp "$2" "$WORK/$1.lrn"
    (cd "$WORK/$1.replay" && "$BIN" "../$1.lrn" > out.txt 2> err.txt) ||
        fail "$1: replaying $(basename "$2") exited $? ($(cat "$WORK/$1.replay/err.txt"))"
    for f in $RESULTS; do
        [ -s "$WORK/$1/$f" ] || fail "$1: the first run wrote no $f"
        cmp -s "$WORK/$1/$f" "$WORK/$1.replay/$f" || fail "$1: $f differs on replay of $(basename "$2"):
$(diff "$WORK/$1/$f" "$WORK/$1.replay/$f" | head -20)"
    done
}

MODEL="$SOURCE/tests/data/batches/c1s_model.lrn"
SAVE='Spectrum|Save|Components
Spectrum|Save|Peaks
Spectrum|Save|Parameters
Spectrum|Save|Model'

# 1. A nested batch: the energy shift runs once.
spectra "$WORK/nested"
cd "$WORK/nested" || exit 1
printf 'Spectrum|Correct|Energy scale|Adjust|0.1|1\n' > shift.lrn
{ echo "Batch|Execute|shift.lrn"; grep -v '^Spectrum|Save' "$MODEL"; echo "$SAVE"; } > job.lrn
"$BIN" job.lrn c1s.csv > out.txt 2> err.txt || fail "nested: first run exited $? ($(cat err.txt))"
grep -q '^# Batch|Execute|shift.lrn$' kiv.log || fail "nested: no comment names the nested file: $(head -5 kiv.log)"
grep -q '^Batch|Execute' kiv.log && fail "nested: an Execute line was recorded: $(grep -n '^Batch|Execute' kiv.log)"
[ "$(grep -c '^Spectrum|Correct|Energy scale|Adjust|0.1|1$' kiv.log)" = 1 ] || fail "nested: the shift is not recorded once"
rm shift.lrn job.lrn
check nested "$WORK/nested/kiv.log"

# 2. Two levels, a window chosen by title, another closed.
spectra "$WORK/deep"
cd "$WORK/deep" || exit 1
cat > level2.lrn <<'LRN'
File|Spectrum|Select...|c1s.csv: Reg#0
Spectrum|Correct|Energy scale|Adjust|0.1|1
LRN
printf 'Batch|Execute|level2.lrn\n' > level1.lrn
{
    echo "File|Spectrum|Load...|other.csv"
    echo "Component|Change|New|9"
    echo "Batch|Execute|level1.lrn"
    grep -v '^Spectrum|Save' "$MODEL"
    echo "File|Spectrum|Select...|other.csv: Reg#0"
    echo "Spectrum|Close"
    echo "File|Spectrum|Select...|c1s.csv: Reg#0"
    echo "Component|Change|Label|after the close"
    echo "$SAVE"
} > job.lrn
"$BIN" job.lrn c1s.csv > out.txt 2> err.txt || fail "deep: first run exited $? ($(cat err.txt))"
grep -q '^Spectrum|Close$' kiv.log || fail "deep: the close is not recorded"
rm level1.lrn level2.lrn job.lrn
check deep "$WORK/deep/kiv.log"

# 3. A recording made with Batch|New, holding a nested batch.
spectra "$WORK/new"
cd "$WORK/new" || exit 1
printf 'Spectrum|Correct|Energy scale|Adjust|0.1|1\n' > shift.lrn
{
    echo "Batch|New|made.lrn"
    echo "File|Spectrum|Load...|c1s.csv"
    echo "Batch|Execute|shift.lrn"
    grep -v '^Spectrum|Save' "$MODEL"
    echo "$SAVE"
    echo "Batch|Close"
} > job.lrn
"$BIN" job.lrn > out.txt 2> err.txt || fail "new: first run exited $? ($(cat err.txt))"
mv made.lrn "$WORK/made.lrn"
rm shift.lrn job.lrn
check new "$WORK/made.lrn"
mv "$WORK/new.replay" "$WORK/new.made"
check new "$WORK/new/kiv.log"

echo "replay as it stands: 3 sequences ok"
