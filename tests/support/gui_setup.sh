# Sourced by the GUI scripts (arguments: build folder, source folder) once
# NAME is set: BUILD, SOURCE, KIV, OUT (the test's screenshot folder,
# emptied), a private working folder made the current one, fail() (with the
# end of kiv.out), and a cleanup at exit that also stops every process in
# $pids. With WM=openbox a window manager runs, as on a user's desktop.
BUILD=$1
SOURCE=$2
KIV="$BUILD/kiv"
OUT="$BUILD/test-output/$NAME"
rm -rf "$OUT"
mkdir -p "$OUT"
WORK=$(mktemp -d)
pids=""
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK"
fail() {
    echo "FAIL: $*" >&2
    [ -f kiv.out ] && tail -n 20 kiv.out >&2
    exit 1
}
if [ "${WM:-}" = openbox ] && command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    pids="$pids $!"
    sleep 1
fi
