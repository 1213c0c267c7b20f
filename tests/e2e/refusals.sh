#!/bin/sh
# Refused batch lines, one case per row: the batch run on a spectrum, its
# exit status, and words its message must hold (the file and line named,
# what was expected). Then a line of 50 MB: refused before it is kept, in
# about the memory of a normal run.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
BIN="$BUILD/kiv-batch"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
cp "$SOURCE/tests/data/columns/C1s_sample.csv" c1s.csv
mkdir folder
PEAK='Component|Change|New|1\nSettings|Display|Marker...|286|283\n'

n=0
# case STATUS 'BATCH (printf format)' 'WORD' ['WORD'...]
case_() {
    n=$((n + 1))
    status=$1
    printf "$2" > case$n.lrn
    shift 2
    "$BIN" case$n.lrn c1s.csv > out$n.txt 2> err$n.txt
    rc=$?
    [ "$rc" = "$status" ] || fail "case $n: exit $rc, not $status: $(cat case$n.lrn | head -c 300) -> $(cat err$n.txt)"
    for word in "$@"; do
        grep -qF -- "$word" err$n.txt || fail "case $n: no '$word' in the message: $(cat err$n.txt)"
    done
}

# Clean lines run (the table's baseline).
case_ 0 "${PEAK}Component|Change|Peak|Gauss|0x0|0x0\n"
# A missing last answer does not eat the next command; the earlier line is named.
case_ 1 'Component|Change|New|1\nComponent|Change|Label|\nComponent|Change|Delete\n' \
    "case2.lrn', line #2" "answer 1 of 'Component|Change|Label|' is missing" "'Component|Change|Delete', is a command"
case_ 1 "${PEAK}Component|Change|Peak|Gauss\nComponent|Change|Delete\n" \
    "line #3" "answer 2 of 'Component|Change|Peak|Gauss' is missing"
# Answers on their own lines keep working.
case_ 0 "${PEAK}Component|Change|Peak|\nGauss\n0x0|0x0\n"
# Extra fields.
case_ 1 'Component|Change|New|7|junk|more\n' \
    "line #1" "'Component|Change|New' takes 1 answer; 'junk|more' is more than it reads"
case_ 1 "${PEAK}Component|Change|Peak|Gauss|0x0|0x0\nComponent|Change|New|2\nSettings|Display|Marker...|289|287\nComponent|Change|Peak|Gauss|0x0|0x0\nComponent|Link|Parameter...|2|=|1|2|1\n" \
    "line #7" "'Component|Link|Parameter...' takes 4 answers; '1' is more"
# Numbers wider than their field.
case_ 1 "${PEAK}Component|Change|Peak|Gauss|0xffffffff|0x0\n" \
    "line #3" "'0xffffffff' (answer 2 is wider than a 32-bit integer)"
case_ 1 'Settings|Evaluate|Mode|99999999999\n' "line #1" "wider than a 32-bit integer"
case_ 1 'Settings|Evaluate|Uncertainty percentage|2.5x\n' "line #1" "answer 1 must be a decimal number"
# Unknown kinds list the known ones.
case_ 1 "${PEAK}Component|Change|Peak|Gausss|0x0|0x0\n" \
    "line #3" "No kind 'Gausss'; the kinds are " "Gauss, "
# Execute of what is no batch file.
case_ 1 'Batch|Execute|missing.lrn\n' "missing.lrn' to execute: no such file" "case11.lrn', line #1"
case_ 1 'Batch|Execute|folder\n' "'folder' to execute: it is a folder" "case12.lrn', line #1"
# A NUL byte: the message shows it and goes on to the file and line.
case_ 1 'Component|Change|New|1\nComponent|Change|Label|a\000b\n' "NUL byte in file '" "case13.lrn', line #2" 'a\0b'
# Export and save failures give the system's reason.
case_ 1 'Spectrum|Export plot...|nowhere/plot.png\n' "No such file or directory" "line #1"
printf 'Spectrum|Export plot...|nowhere/plot.svg\n' > inner.lrn
case_ 1 "${PEAK}Component|Change|Peak|Gauss|0x0|0x0\nBatch|Execute|inner.lrn\n" "inner.lrn', line #1" "No such file or directory"

# A line of 50 MB: refused, named, in the memory of a short run.
printf 'Component|Change|New|1\n' > short.lrn
/usr/bin/time -f %M "$BIN" short.lrn c1s.csv > /dev/null 2> time.txt || fail "the short run failed: $(cat time.txt)"
normal=$(tail -n 1 time.txt)
{
    printf 'Component|Change|New|1\nComponent|Change|Label|'
    head -c 52428800 /dev/zero | tr '\0' 'x'
    printf '\n'
} > huge.lrn
/usr/bin/time -f %M "$BIN" huge.lrn c1s.csv > /dev/null 2> time.txt
rc=$?
[ "$rc" = 1 ] || fail "the 50 MB line exited $rc: $(head -c 500 time.txt)"
grep -qF "Line longer than 65536 bytes in file 'huge.lrn', line #2" time.txt || fail "no refusal: $(head -c 500 time.txt)"
grep -q 'xxxxxxxxxx' kiv.log && fail "the long line reached kiv.log"
huge=$(tail -n 1 time.txt)
[ "$huge" -lt $((normal + 4096)) ] || fail "the 50 MB line took ${huge} kB, a short run ${normal} kB"
echo "refusals: $n cases and a 50 MB line (${huge} kB against ${normal} kB) ok"
