#!/bin/sh
# The GUI on a batch file: load a spectrum, build and fit a model, show all
# components in the root window, zoom a component window, switch to text
# mode, screenshots on the way (into the test's output folder), then leave.
# Checks: the spectrum window exists, its status fields read as specified,
# the screenshots are not blank, the program ends by itself.
set -eu
NAME=gui_spectrum_fit
. "$2/tests/support/gui_setup.sh"
DATA="$SOURCE/tests/data/columns/C1s_sample.csv"

shot() { echo "File|Execute|import -window root $OUT/$1.png"; }

cat > run.lrn <<BATCH
File|Spectrum|Load...|$DATA
Component|Change|New|1
Settings|Display|Zoom...|295|278|0|10000
Component|Change|Background|Shirley|0x3|0x0
Component|Change|New|2
Settings|Display|Zoom...|295|278|0|10000
Settings|Display|Marker...|285.4|283.9
Component|Change|Peak|Gauss|0x0|0x0
Component|Change|New|3
Settings|Display|Zoom...|295|278|0|10000
Settings|Display|Marker...|287|285.5
Component|Change|Peak|Gauss|0x0|0x0
Spectrum|Evaluate|Fit
Component|Advance|Root
Settings|Display|All components|1
$(shot fitted)
Component|Advance|Select...|2
$(shot zoomed)
Settings|Display|TextMode|1
$(shot text)
Component|Change|New|4
$(shot empty)
File|Exit
BATCH

command -v xdotool >/dev/null || fail "xdotool is needed to look at the windows"
status=0
KIV_STATUS_LOG="$WORK/status.log" timeout 120 "$KIV" --execute run.lrn > kiv.out 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat kiv.out; fail "kiv did not end by itself (status $status)"; }

# The spectrum window was there, titled with the document.
grep -q "C1s_sample.csv" status.log || fail "no spectrum window status"

# Status fields as the view wrote them (the batch run shows its line
# numbers in the same fields in between).
last_field() { grep -F "$(printf '\t%s\t%s' "$1" "$2")" status.log | cut -f3 | tail -n 1; }
grep -q "$(printf '\t0\tComponent#0/4: ')" status.log || fail "root status field"
grep -Eq "$(printf '\t1\t')X\^2=[0-9]" status.log || fail "chi-square field without a number"
grep -Eq "$(printf '\t2\t')AC1=-?[0-9]" status.log || fail "autocorrelation field without a number"
# The last component is an empty window: it does not contribute.
[ "$(last_field 1 X)" = "X^2=n.a." ] || fail "empty window chi-square reads '$(last_field 1 X)'"
[ "$(last_field 2 AC)" = "AC1=n.a." ] || fail "empty window autocorrelation reads '$(last_field 2 AC)'"
last_field 0 Comp | grep -q "^Component#4/5: " || fail "status of the new window reads '$(last_field 0 Comp)'"

# Screenshots: there, and not a single colour.
for s in fitted zoomed text empty; do
    [ -s "$OUT/$s.png" ] || fail "screenshot $s missing"
    colours=$(convert "$OUT/$s.png" -format %k info:)
    [ "$colours" -gt 10 ] || fail "screenshot $s looks blank ($colours colours)"
done
# The fit is on record.
grep -qx "Spectrum|Evaluate|Fit" kiv.log || fail "fit not recorded"
echo "spectrum_fit: ok ($OUT)"
