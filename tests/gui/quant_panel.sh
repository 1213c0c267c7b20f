#!/bin/sh
# The quantification panel: the survey demo's model in the GUI, then
# Spectrum|Evaluate|Quantification opens the panel (a window titled
# "Quantification: <file>"), which stays open through a fit. Checks: the
# window exists, the screenshot is not blank, the program ends by itself.
set -eu
BUILD=$1
SOURCE=$2
KIV="$BUILD/kiv"
OUT="$BUILD/test-output/gui_quant_panel"
rm -rf "$OUT"
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v xdotool >/dev/null || fail "xdotool is needed to look at the windows"

{
    echo "File|Spectrum|Load...|$SOURCE/demo/real/regular.vms"
    grep -v -e '^#' -e '^File|' -e '^Spectrum|' "$SOURCE/demo/quant.lrn"
    echo "Spectrum|Evaluate|Quantification"
    echo "File|Execute|xdotool search --name 'Quantification: ' > $WORK/panel.txt"
    echo "File|Execute|import -window root $OUT/panel.png"
    echo "Spectrum|Evaluate|Fit"
    echo "File|Execute|import -window root $OUT/fitted.png"
    echo "File|Exit"
} > run.lrn

status=0
timeout 120 "$KIV" --execute run.lrn > kiv.out 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat kiv.out; fail "kiv did not end by itself (status $status)"; }
[ -s panel.txt ] || fail "no quantification panel window"
for s in panel fitted; do
    [ -s "$OUT/$s.png" ] || fail "screenshot $s missing"
    colours=$(convert "$OUT/$s.png" -format %k info:)
    [ "$colours" -gt 10 ] || fail "screenshot $s looks blank ($colours colours)"
done
# Opening the panel is display only: never recorded.
grep -q "Evaluate|Quantification" kiv.log && fail "panel recorded in kiv.log"
echo "quant_panel: ok ($OUT)"
