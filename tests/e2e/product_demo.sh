#!/bin/sh
# The demo batch file runs cleanly on a copy of demo/: the result files, the
# plot files and the reports are there; the many-spectra model evaluates a
# shipped synthetic spectrum close to its truth.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cp -R "$SOURCE/demo" "$WORK/demo"
cd "$WORK/demo" || exit 1
"$BUILD/kiv-batch" demo.lrn > pages.txt 2> messages.txt || fail "demo.lrn: $(cat messages.txt)"
for f in comps.dat peaks.dat params.lrn kiv.log; do [ -s "$f" ] || fail "no $f"; done
[ "$(head -c 8 demo.png | od -An -c | tr -d ' ')" = '211PNG\r\n032\n' ] || fail "demo.png is not a PNG"
grep -q '<svg' demo.svg || fail "demo.svg is not an SVG"
grep -q 'It contains 6 components' pages.txt || fail "no spectrum report"
[ "$(grep -c 'Peak_Gauss' peaks.dat)" = 4 ] || fail "peaks.dat: $(cat peaks.dat)"

# Every shipped synthetic spectrum comes with its truth and the command.
for s in synthetic/synth-*.txt; do
    [ -s "${s%.txt}.truth" ] || fail "no truth for $s"
done
grep -q 'kiv-synth' synthetic/make.sh || fail "synthetic/make.sh does not name kiv-synth"

mkdir one && cd one || exit 1
"$BUILD/kiv-batch" --summary s.csv ../many.lrn ../synthetic/synth-003.txt > /dev/null 2> err.txt ||
    fail "many.lrn: $(cat err.txt)"
truth=../synthetic/synth-003.truth
for k in 1 2 3; do
    e=$(awk -v k="peak$k.energy" '$1 == k { print $2 }' "$truth")
    w=$(awk -v k="peak$k.width" '$1 == k { print $2 }' "$truth")
    awk -F, -v e="$e" -v w="$w" 'NR > 1 {
            de = $7 - e; if (de < 0) de = -de; dw = $9 - w; if (dw < 0) dw = -dw
            if (de < 0.05 && dw < 0.1) found = 1 }
        END { exit !found }' s.csv || fail "no peak near $e eV, width $w: $(cat s.csv)"
done
echo OK
