#!/bin/sh
# The program as a person uses it, with a window manager when one is
# installed: open a spectrum through the file dialog (Ctrl+O), run a model
# batch through Batch|Execute (whose dialog must show params-like *.lrn
# files), resize the window, edit a value in the parameter table, undo it,
# copy the peak table. Screenshots of every stage go to the test's output
# folder. Checks: the recent-files list, the plot following the window size,
# the recorded Adjust line of the edit, the peak table before, after and
# after undo and redo, the wheel zoom's recorded line.
set -eu
NAME=gui_desktop_use WM=openbox
. "$2/tests/support/gui_setup.sh"
DATA="$SOURCE/tests/data/columns/C1s_sample.csv"
command -v xdotool >/dev/null || fail "xdotool is needed to drive the windows"

. "$SOURCE/tests/support/gui_drive.sh"

copy_table() {
    rm -f clip.tsv
    keys_to "$win" ctrl+shift+c
    wait_line clip.tsv "Peak" || fail "Ctrl+Shift+C copied no peak table"
    cp clip.tsv "$1"
}

cat > model.lrn <<BATCH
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
BATCH

export XDG_CONFIG_HOME="$WORK/config" KIV_CLIPBOARD_LOG="$WORK/clip.tsv" KIV_PLOT_LOG="$WORK/plot.log"
"$KIV" > kiv.out 2>&1 &
kiv=$!
pids="$pids $kiv"
main=$(wait_window "Spectrum evaluation program") || fail "no main window"
sleep 1

# Open through the file dialog: Ctrl+O, type the path, Return.
keys_to "$main" ctrl+o
dialog=$(wait_window "Load spectrum data file") || fail "Ctrl+O opened no file dialog"
sleep 1
shot open_dialog
xdotool type --delay 20 "$DATA"
sleep 0.5
xdotool key Return
win=$(wait_window "C1s_sample.csv") || fail "the chosen file opened no window"
wait_line "$XDG_CONFIG_HOME/kiv/recent.conf" "C1s_sample.csv" || fail "the file is not in the recent-files list"
sleep 1

# Batch|Execute on the spectrum window: its dialog lists *.lrn.
keys_to "$win" alt+b
sleep 0.5
xdotool key e
wait_window "Batch file to execute" >/dev/null || fail "Batch|Execute opened no dialog"
sleep 1
xdotool type --delay 20 "$WORK/model.lrn"
sleep 0.5
xdotool key Return
wait_line kiv.log "All components|1" || fail "the model batch did not run"
sleep 2
shot model

# Resize: the plot follows the window.
xdotool windowsize --sync "$win" 1400 900 2>/dev/null || xdotool windowsize "$win" 1400 900
sleep 2
shot resized
big=$(tail -n 1 plot.log)
xdotool windowsize --sync "$win" 1000 600 2>/dev/null || xdotool windowsize "$win" 1000 600
sleep 2
small=$(tail -n 1 plot.log)
[ "${big% *}" -gt "${small% *}" ] || fail "plot width did not follow the window ($small, then $big)"
[ "${big#* }" -gt "${small#* }" ] || fail "plot height did not follow the window ($small, then $big)"
xdotool windowsize --sync "$win" 1300 800 2>/dev/null || xdotool windowsize "$win" 1300 800
xdotool windowmove --sync "$win" 0 0 2>/dev/null || xdotool windowmove "$win" 0 0
sleep 2

copy_table before.tsv
grep -q "Peak_Gauss2" before.tsv || fail "peak table lacks the first peak: $(cat before.tsv)"
[ "$(head -n 1 before.tsv | tr -cd '\t' | wc -c)" -eq 7 ] || fail "peak table is not tab-separated"

# Edit the energy of the first peak in the parameter table: a click in its
# first cell, down to the row, right to the value, type, Return.
eval "$(xdotool getwindowgeometry --shell "$win")"
panel_left=$((WIDTH - 513))
# The first row sits below the tabs and the column labels.
xdotool mousemove --window "$win" $((panel_left + 30)) 150 click 1
sleep 0.5
xdotool key Down Down Right Right
sleep 0.3
xdotool type --delay 30 "284.1"
xdotool key Return
wait_line kiv.log "^Component|Change|Adjust|0|.*|284.1" || fail "the table edit recorded no Adjust line"
sleep 1
shot edited
copy_table edited.tsv
grep "Peak_Gauss2" edited.tsv | cut -f2 | grep -q "^284.1" || fail "edited position not in the table: $(cat edited.tsv)"

# Undo it.
keys_to "$win" ctrl+z
sleep 2
shot undone
copy_table undone.tsv
cmp -s before.tsv undone.tsv || fail "undo did not restore the peak table: $(cat undone.tsv)"
# Redo with Ctrl+Y brings the edit back.
keys_to "$win" ctrl+y
sleep 2
copy_table redone.tsv
cmp -s edited.tsv redone.tsv || fail "redo did not repeat the edit"

# The wheel over the plot zooms the energy axis, recorded as an axis range.
xdotool mousemove --window "$win" 420 430
sleep 0.3
xdotool click 4
wait_line kiv.log "^Settings|Display|Axis Range...|" || fail "the wheel did not zoom"
sleep 1
shot wheel_zoom

kill "$kiv" 2>/dev/null || true
echo "desktop_use: ok ($OUT)"
