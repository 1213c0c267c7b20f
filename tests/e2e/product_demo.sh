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
grep -q 'It contains 5 components' pages.txt || fail "no spectrum report"
[ "$(grep -c 'Peak_' peaks.dat)" = 4 ] || fail "peaks.dat: $(cat peaks.dat)"

# The demo's fit is a good one: normalised chi-square below 2 and no free
# parameter at one of its limits.
for w in 1 2 3 4 5; do printf 'Component|Advance|Select...|%s\nComponent|Print|Print\n' "$w"; done > info.lrn
cat demo.lrn info.lrn > check.lrn
"$BUILD/kiv-batch" check.lrn > info.txt 2> /dev/null || fail "check.lrn"
awk '/Normalized chisq = / { if ($4 + 0 >= 2) bad = 1; seen = 1 } END { exit bad || !seen }' info.txt ||
    fail "chi-square: $(grep 'Normalized chisq' info.txt | tail -1)"
awk '/^[0-9]+: / && !/fixed/ {
        match($0, /[^ ]+\+\/-/); v = substr($0, RSTART, RLENGTH - 3)
        match($0, /\[[^]]*\]/); split(substr($0, RSTART + 1, RLENGTH - 2), lim, ",")
        if (v + 0 <= lim[1] + 0 || v + 0 >= lim[2] + 0) { print; bad = 1 } } END { exit bad }' info.txt ||
    fail "a parameter at a limit"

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
