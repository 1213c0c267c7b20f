# Sourced by the GUI scripts that drive the windows with xdotool, after
# gui_setup.sh: waiting for windows and files, keys to a window, screenshots.

# A screenshot of the whole screen into the test's output folder.
shot() {
    import -window root "$OUT/$1.png"
    colours=$(convert "$OUT/$1.png" -format %k info:)
    [ "$colours" -gt 10 ] || fail "screenshot $1 looks blank"
}
# Waits until a window whose title matches $1 exists; prints its id.
wait_window() {
    i=0
    while [ $i -lt 100 ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
        i=$((i + 1))
    done
    return 1
}
# Waits until file $1 holds a line matching $2.
wait_line() {
    i=0
    while [ $i -lt 100 ]; do
        [ -f "$1" ] && grep -q "$2" "$1" && return 0
        sleep 0.2
        i=$((i + 1))
    done
    return 1
}
# Keys to a window: it is activated first (toolkits ignore synthetic events
# sent to a window that does not have the focus).
keys_to() {
    target=$1
    shift
    xdotool windowactivate --sync "$target" 2>/dev/null || xdotool windowfocus --sync "$target" 2>/dev/null || true
    sleep 0.3
    xdotool key "$@"
}
