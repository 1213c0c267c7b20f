#!/bin/sh
# The quantification panel: the survey demo's model in the GUI, then
# Spectrum|Evaluate|Quantification brings up the panel's page of the
# window's side notebook (no window of its own), which stays shown through a
# fit. Checks: the command changes what the window shows, no separate window
# opens, the screenshots are not blank, the program ends by itself.
set -eu
NAME=gui_quant_panel
. "$2/tests/support/gui_setup.sh"
command -v xdotool >/dev/null || fail "xdotool is needed to look at the windows"

{
    echo "File|Spectrum|Load...|$SOURCE/demo/real/regular.vms"
    grep -v -e '^#' -e '^File|' -e '^Spectrum|' "$SOURCE/demo/quant.lrn"
    echo "File|Execute|import -window root $OUT/before.png"
    echo "Spectrum|Evaluate|Quantification"
    echo "File|Execute|xdotool search --name 'Quantification' > $WORK/windows.txt"
    echo "File|Execute|import -window root $OUT/panel.png"
    echo "Spectrum|Evaluate|Fit"
    echo "File|Execute|import -window root $OUT/fitted.png"
    echo "File|Exit"
} > run.lrn

status=0
timeout 120 "$KIV" --execute run.lrn > kiv.out 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat kiv.out; fail "kiv did not end by itself (status $status)"; }
[ -e windows.txt ] || fail "the window search did not run"
[ -s windows.txt ] && fail "the panel opened a window of its own"
for s in before panel fitted; do
    [ -s "$OUT/$s.png" ] || fail "screenshot $s missing"
    colours=$(convert "$OUT/$s.png" -format %k info:)
    [ "$colours" -gt 10 ] || fail "screenshot $s looks blank ($colours colours)"
done
# Between these two only the side page (and the status line) changes.
changed=$(compare -metric AE "$OUT/before.png" "$OUT/panel.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 20000 ] 2>/dev/null || fail "the Quantification page was not brought up ($changed pixels changed)"
# Opening the panel is display only: never recorded.
grep -q "Evaluate|Quantification" kiv.log && fail "panel recorded in kiv.log"
echo "quant_panel: ok ($OUT)"
