#!/bin/sh
# cmake --install into a temporary prefix puts the programs, the desktop
# entry with its icon, both man pages and the demo in place, and the demo
# runs headless from there with the installed kiv-batch.
set -u
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" > "$WORK/install.txt" 2>&1 || fail "install: $(cat "$WORK/install.txt")"
for f in bin/kiv-batch share/applications/kiv.desktop share/pixmaps/kiv.xpm \
         share/man/man1/kiv.1 share/man/man1/kiv-batch.1 share/kiv/demo/demo.lrn \
         share/kiv/demo/real/C1s_sample.csv share/doc/kiv/USER_GUIDE.md; do
    [ -s "$PREFIX/$f" ] || fail "$f not installed"
done
if grep -q '^KIV_GUI:BOOL=ON' "$BUILD/CMakeCache.txt"; then
    [ -x "$PREFIX/bin/kiv" ] || fail "kiv not installed"
fi
grep -q '^Exec=kiv %F$' "$PREFIX/share/applications/kiv.desktop" || fail "desktop entry Exec"
grep -q '^Icon=kiv$' "$PREFIX/share/applications/kiv.desktop" || fail "desktop entry Icon"
if command -v desktop-file-validate > /dev/null 2>&1; then
    desktop-file-validate "$PREFIX/share/applications/kiv.desktop" || fail "desktop entry invalid"
fi
for page in kiv kiv-batch; do
    man -l "$PREFIX/share/man/man1/$page.1" > "$WORK/$page.txt" 2> "$WORK/man-err.txt" ||
        fail "man page $page: $(cat "$WORK/man-err.txt")"
    grep -q 'SYNOPSIS' "$WORK/$page.txt" || fail "man page $page has no synopsis"
done
grep -q -- '--jobs' "$WORK/kiv-batch.txt" || fail "kiv-batch.1 does not describe --jobs"

# The Python module, where the system's python3 looks below a local prefix,
# loads from there and reads the installed demo.
if grep -q '^KIV_PYTHON_EXECUTABLE:' "$BUILD/CMakeCache.txt"; then
    PY=$(sed -n 's/^KIV_PYTHON_EXECUTABLE:INTERNAL=//p' "$BUILD/CMakeCache.txt")
    SITE=$PREFIX/$("$PY" -c 'import sys; print("lib/python%d.%d/dist-packages" % sys.version_info[:2])')
    ls "$SITE"/kiv.*.so > /dev/null 2>&1 || fail "the Python module is not in $SITE: $(cat "$WORK/install.txt")"
    (cd "$WORK" && PYTHONPATH=$SITE "$PY" -c 'import kiv, sys; print(len(kiv.read(sys.argv[1])[0]["counts"]))' \
        "$PREFIX/share/kiv/demo/synthetic/synth-001.txt" > "$WORK/module.txt" 2>&1) ||
        fail "the installed Python module: $(cat "$WORK/module.txt")"
    [ "$(cat "$WORK/module.txt")" = 1000 ] || fail "the installed module read $(cat "$WORK/module.txt") channels"
fi

# The demo, from the installed files, in a folder of its own.
cp -R "$PREFIX/share/kiv/demo" "$WORK/demo"
cd "$WORK/demo" || exit 1
"$PREFIX/bin/kiv-batch" demo.lrn > pages.txt 2> messages.txt || fail "demo: $(cat messages.txt)"
for f in comps.dat peaks.dat params.lrn demo.png demo.svg kiv.log; do
    [ -s "$f" ] || fail "demo left no $f"
done
[ "$(grep -c 'Peak_' peaks.dat)" = 4 ] || fail "demo peaks.dat: $(cat peaks.dat)"
echo OK
