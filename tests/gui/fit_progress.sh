#!/bin/sh
# A long fit in the window: ten Voigt peaks on 10,000 synthetic channels,
# fitted by Powell to a tight tolerance (many seconds). The progress dialog
# must come up (screenshot of it with its history plot), Abort in it must
# ask, then stop the fit at once, and the batch must go on to its end.
# A short fit before it (352 channels) must end without a progress dialog.
set -eu
NAME=gui_fit_progress WM=openbox
. "$2/tests/support/gui_setup.sh"
DATA="$SOURCE/tests/data/columns/C1s_sample.csv"
command -v xdotool >/dev/null || fail "xdotool is needed to press Abort"

# Waits up to $2 tenths of a second for a visible window titled $1; prints its id.
wait_window() {
    i=0
    while [ $i -lt "$2" ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

"$BUILD/kiv-synth" --seed 1 --shape voigt --background linear --channels 10000 --peaks 10 \
    --truth truth.txt spectrum.txt >/dev/null
{
    # Short: no progress dialog.
    echo "Settings|Evaluate|Fit method|Levenberg-Marquardt"
    echo "File|Spectrum|Load...|$DATA"
    echo "Component|Change|New|1"
    echo "Settings|Display|Zoom...|295|278|0|10000"
    echo "Settings|Display|Marker...|285.4|283.9"
    echo "Component|Change|Peak|Gauss|0x0|0x0"
    echo "Spectrum|Evaluate|Fit"
    echo "File|Execute|touch short-fit-done"
    # Long: stopped by Abort.
    echo "File|Spectrum|Load...|$WORK/spectrum.txt"
    echo "Component|Change|New|1"
    echo "Settings|Display|Marker...|599.99|500"
    echo "Component|Change|Background|Polynom|0xd|0x0"
    # Each peak estimated between markers an eV around its true energy.
    awk '/^peak[0-9]*\.energy / {
        n++
        print "Component|Change|New|" n + 1
        print "Settings|Display|Marker...|" $2 + 1 "|" $2 - 1
        print "Component|Change|Peak|Voigt-4|0x0|0x0"
    }' truth.txt
    echo "Component|Advance|Root"
    echo "Settings|Display|All components|1"
    echo "Settings|Evaluate|Fit method|Powell"
    echo "Settings|Evaluate|Powell tolerance|1E-12"
    echo "Settings|Evaluate|Fit parameters|200|1|1E-5"
    echo "Spectrum|Evaluate|Fit"
    echo "File|Execute|import -window root $OUT/after.png"
    echo "File|Exit"
} >run.lrn

timeout 300 "$KIV" --execute run.lrn >kiv.out 2>&1 &
kiv=$!
pids="$pids $kiv"

# The short fit ends before a dialog would be worth reading.
i=0
while [ ! -f short-fit-done ] && [ $i -lt 600 ]; do
    xdotool search --onlyvisible --name "Optimizing parameters" >/dev/null 2>&1 &&
        fail "a progress dialog showed for the short fit"
    sleep 0.1
    i=$((i + 1))
done
[ -f short-fit-done ] || fail "the short fit did not end"

dialog=$(wait_window "Optimizing parameters" 300) || fail "no progress dialog during the long fit"
sleep 1
import -window root "$OUT/progress.png"
colours=$(convert "$OUT/progress.png" -format %k info:)
[ "$colours" -gt 10 ] || fail "screenshot of the progress dialog looks blank"

# Abort (Alt+A in the dialog), then OK in the confirmation. Keys go through
# the X test extension to the focused window: toolkits ignore sent events.
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep 0.3
xdotool key alt+a
confirm=$(wait_window "Please confirm" 100) || fail "Abort did not ask for confirmation"
import -window root "$OUT/confirm.png"
xdotool windowactivate --sync "$confirm" 2>/dev/null || xdotool windowfocus --sync "$confirm" 2>/dev/null || true
sleep 0.3
xdotool key Return
# The minimisation stops at once (the uncertainties are still estimated,
# under another title); left alone it would go on for many seconds.
i=0
while xdotool search --onlyvisible --name "Optimizing parameters" >/dev/null 2>&1; do
    [ $i -lt 30 ] || fail "the fit went on after Abort"
    sleep 0.1
    i=$((i + 1))
done

# The fit stops, the batch goes on and the program ends by itself.
status=0
wait "$kiv" || status=$?
[ "$status" -eq 0 ] || fail "kiv did not end by itself after Abort (status $status)"
[ -s "$OUT/after.png" ] || fail "the batch did not go on after the aborted fit"
[ "$(grep -c '^Spectrum|Evaluate|Fit$' kiv.log)" -eq 2 ] || fail "the two fits are not on record"
echo "fit_progress: ok ($OUT)"
