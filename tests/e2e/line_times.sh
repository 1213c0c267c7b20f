#!/bin/sh
# KIV_LINE_TIMES, the clock the fit benchmark of the window reads: one line
# per batch line stepped to (comments included, so the line after a command
# ends its time), "wall seconds<TAB>processor seconds<TAB>line", both clocks
# never going back; without the variable nothing is written.
set -u
. "$2/tests/support/e2e_setup.sh"

cat > fit.lrn <<LRN
File|Spectrum|Load...|$SOURCE/tests/data/columns/C1s_sample.csv
Component|Change|New|1
Settings|Display|Marker...|285.4|283.9
Component|Change|Peak|Gauss|0x0|0x0
Spectrum|Evaluate|Fit
# the fit ends here
LRN
KIV_LINE_TIMES="$WORK/times" "$BIN" fit.lrn > out.txt 2>&1 || fail "batch exited $?"
[ "$(wc -l < times)" -eq 6 ] || fail "expected 6 stamped lines: $(cat times)"
cut -f 3 times | cmp -s - fit.lrn || fail "stamped lines differ from the batch: $(cut -f 3 times)"
awk -F '\t' 'NF != 3 || $1 !~ /^[0-9]+\.[0-9]+$/ || $2 !~ /^[0-9]+\.[0-9]+$/ { exit 1 }
             NR > 1 && ($1 < wall || $2 < cpu) { exit 1 } { wall = $1; cpu = $2 }' times ||
    fail "stamps malformed or going back: $(cat times)"

rm -f times
"$BIN" fit.lrn > /dev/null 2>&1 || fail "batch without the variable exited $?"
[ ! -e times ] || fail "stamps written without KIV_LINE_TIMES"
echo "line_times: ok"
