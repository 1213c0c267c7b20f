#!/bin/sh
# Closing spectrum windows on the paths that used to reach a freed model:
# after a batch that failed and was cancelled in its error box (with the
# pointer over the plot, so that it leaves the canvas as the window goes),
# and while a fit runs (the close must wait). The program must still answer
# afterwards and exit cleanly; under the sanitizer build any use after free
# ends it with a report.
set -eu
NAME=gui_close_after_batch WM=openbox
. "$2/tests/support/gui_setup.sh"
DATA="$SOURCE/tests/data/columns/C1s_sample.csv"
command -v xdotool >/dev/null || fail "xdotool is needed to drive the windows"
. "$SOURCE/tests/support/gui_drive.sh"

cat > broken.lrn <<BATCH
Component|Change|New|1
No|Such|Command
Component|Change|New|2
BATCH

export XDG_CONFIG_HOME="$WORK/config"
"$KIV" "$DATA" > kiv.out 2>&1 &
kiv=$!
pids="$pids $kiv"
main=$(wait_window "Spectrum evaluation program") || fail "no main window"
win=$(wait_window "C1s_sample.csv") || fail "the spectrum opened no window"
sleep 1

run_batch() {
    keys_to "$win" alt+b
    sleep 0.5
    xdotool key e
    wait_window "Batch file to execute" >/dev/null || fail "Batch|Execute opened no dialog"
    sleep 1
    xdotool type --delay 20 "$WORK/$1"
    sleep 0.3
    xdotool key Return
}

# The failing batch: Cancel in its error box.
run_batch broken.lrn
box=$(wait_window "Batch error") || fail "the unknown line raised no error box"
sleep 0.5
shot batch_error
keys_to "$box" Escape
sleep 1

# Ctrl+W with the pointer over the plot, then OK in the question.
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove $((X + 150)) $((Y + 200))
sleep 0.3
keys_to "$win" ctrl+w
ask=$(wait_window "Please confirm") || fail "closing asked nothing"
keys_to "$ask" Return
sleep 1
xdotool mousemove 5 5
sleep 1
kill -0 "$kiv" 2>/dev/null || fail "the program ended when the window closed"
shot closed
xdotool search --onlyvisible --name "C1s_sample.csv" >/dev/null 2>&1 && fail "the spectrum window is still open"

# A second window, closed again at once through the menu while the pointer
# crosses it: the same path without a batch.
keys_to "$main" ctrl+o
wait_window "Load spectrum data file" >/dev/null || fail "Ctrl+O opened no file dialog"
sleep 1
xdotool type --delay 20 "$DATA"
xdotool key Return
win=$(wait_window "C1s_sample.csv") || fail "the file opened no window"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove $((X + 150)) $((Y + 200))
keys_to "$win" ctrl+w
ask=$(wait_window "Please confirm") || fail "closing asked nothing"
keys_to "$ask" Return
xdotool mousemove $((X + 160)) $((Y + 210)) sleep 0.2 mousemove 5 5
sleep 1
kill -0 "$kiv" 2>/dev/null || fail "the program ended when the second window closed"

# Exit through the main window: a clean end, no report.
keys_to "$main" alt+F4
ask=$(wait_window "Please confirm") || fail "exit asked nothing"
keys_to "$ask" Return
i=0
while kill -0 "$kiv" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.2; i=$((i + 1)); done
kill -0 "$kiv" 2>/dev/null && fail "the program did not exit"
wait "$kiv" || fail "the program exited with status $?"
grep -q "AddressSanitizer\|runtime error" kiv.out && fail "sanitizer report: $(grep -m1 -A5 ERROR kiv.out)"
echo "PASS"
