#!/bin/sh
# The demo batch on a spectrum the user has opened already: its Load line
# names the open file, whose window becomes the target, so every following
# line builds the model there, as when the batch opens the file itself. No
# error box, no second window; the demo's results are written.
set -eu
NAME=gui_batch_on_open WM=openbox
. "$2/tests/support/gui_setup.sh"
command -v xdotool >/dev/null || fail "xdotool is needed to drive the windows"
. "$SOURCE/tests/support/gui_drive.sh"

cp -r "$SOURCE/demo" demo
cd demo
export XDG_CONFIG_HOME="$WORK/config"
"$KIV" real/C1s_sample.csv > kiv.out 2>&1 &
kiv=$!
pids="$pids $kiv"
wait_window "Spectrum evaluation program" >/dev/null || fail "no main window"
win=$(wait_window "C1s_sample.csv") || fail "the spectrum opened no window"
sleep 1

keys_to "$win" alt+b
sleep 0.5
xdotool key e
wait_window "Batch file to execute" >/dev/null || fail "Batch|Execute opened no dialog"
sleep 1
xdotool type --delay 20 "$WORK/demo/demo.lrn"
sleep 0.3
xdotool key Return
i=0
while [ ! -f demo.svg ] && [ $i -lt 150 ]; do
    xdotool search --onlyvisible --name "Batch error" >/dev/null 2>&1 && { shot error; fail "a batch error: the Load line did not target the open window"; }
    # The demo prints at its end: the print dialog is answered.
    p=$(xdotool search --onlyvisible --name "^Print" 2>/dev/null | tail -n 1 || true)
    [ -n "$p" ] && keys_to "$p" Escape
    sleep 0.2
    i=$((i + 1))
done
[ -f demo.svg ] || { shot stuck; fail "the demo did not reach its export"; }
sleep 2
shot demo_done
[ "$(xdotool search --onlyvisible --name "C1s_sample.csv" | wc -l)" -eq 1 ] || fail "the Load line opened a second window"
grep -q "^File|Spectrum|Load...|real/C1s_sample.csv" kiv.log || fail "the Load line was not recorded"
grep -q "^Spectrum|Save|Parameters" kiv.log || fail "the demo stopped before its result files"
echo "PASS"
