#!/bin/sh
# A model file that does not fit the spectrum it runs on (a model of a
# one-dimensional spectrum on a two-dimensional one, a line naming a window
# the model does not have) is refused before its first line: kiv-batch
# exits 1 with the reason, and no result file of the model is written.
set -u
. "$2/tests/support/e2e_setup.sh"

SPECTRUM=$SOURCE/tests/data/columns/C1s_sample.csv
{ cat "$SOURCE/tests/data/hostile/model.lrn"; printf 'Spectrum|Save|Model\n'; } > make.lrn
"$BIN" make.lrn "$SPECTRUM" > out.txt 2> err.txt || fail "making the model exited $?: $(cat err.txt)"
[ -s model.lrn ] || fail "no model.lrn written"
mv model.lrn saved.lrn

# The saved model with a line to save the parameters, and one naming window 9.
{ cat saved.lrn; printf 'Spectrum|Save|Parameters\n'; } > fits.lrn
{ cat saved.lrn; printf 'Component|Advance|Select...|9\nSpectrum|Save|Parameters\n'; } > window.lrn

"$BIN" fits.lrn "$SPECTRUM" > out.txt 2> err.txt || fail "the saved model does not run: $(cat err.txt)"
[ -s params.lrn ] || fail "the saved model wrote no params.lrn"
rm -f params.lrn

# An 8 x 8 matrix of counts at two energies: a two-dimensional spectrum.
printf '\010\000\002\000\002\000' > matrix.bin
i=0
while [ $i -lt 128 ]; do printf '\001\000'; i=$((i + 1)); done >> matrix.bin

for case in "window.lrn $SPECTRUM" "fits.lrn $WORK/matrix.bin"; do
    set -- $case
    "$BIN" "$1" "$2" > out.txt 2> err.txt && fail "$1 on $(basename "$2") exited 0"
    grep -q 'does not fit this window' err.txt || fail "$1 on $(basename "$2"): no reason: $(cat err.txt)"
    [ -e params.lrn ] && fail "$1 on $(basename "$2") ran its lines"
done
echo "model files that do not fit are refused"
exit 0
