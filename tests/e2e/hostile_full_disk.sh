#!/bin/sh
# A full disk and a read-only folder: writing kiv.log, a recording, a result
# file or a summary table fails loudly (a message, exit status 1), never
# reports success, and leaves the old file whole. Runs on a small tmpfs it
# mounts, so only as root; otherwise it is skipped (exit 77).
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
BIN=$BUILD/kiv-batch
WORK=$(mktemp -d)
DISK=$WORK/disk
mkdir "$DISK"
cleanup() { cd / && umount "$DISK" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$(id -u)" != 0 ] || ! mount -t tmpfs -o size=512k tmpfs "$DISK" 2>/dev/null; then
    echo "SKIPPED: mounting a small tmpfs needs root (and a system that allows it)"
    exit 77
fi

SPECTRUM=$SOURCE/tests/data/columns/C1s_sample.csv
cat "$SOURCE/tests/data/hostile/model.lrn" > "$WORK/model.lrn"
printf 'Spectrum|Save|Components\nSpectrum|Save|Peaks\nSpectrum|Save|Parameters\n' >> "$WORK/model.lrn"
printf 'Batch|Append|rec.lrn\nHelp|About\nBatch|Close\n' > "$WORK/append.lrn"
printf 'Batch|New|rec.lrn\nHelp|About\nBatch|Close\n' > "$WORK/new.lrn"
# A file of exactly one page: any line added needs a page more.
page() { awk 'BEGIN { for (i = 0; i < 256; i++) printf "%015d\n", i }' > "$1"; }

cd "$DISK" || exit 1
page kiv.log
page rec.lrn
for f in comps.dat peaks.dat params.lrn summary.csv; do printf 'old %s\n' "$f" > "$f"; done
mkdir -p keep && cp kiv.log rec.lrn comps.dat peaks.dat params.lrn summary.csv keep/
# expect CASE RUN...: the run exits 1, says why, and leaves every old file whole.
expect() {
    what=$1 reason=$2
    shift 2
    "$@" > "$WORK/out.txt" 2> "$WORK/err.txt"
    rc=$?
    [ $rc = 1 ] || fail "$what: exit status $rc: $(cat "$WORK/err.txt")"
    grep -q -- "$reason" "$WORK/err.txt" || fail "$what: no '$reason' on stderr: $(cat "$WORK/err.txt")"
    for f in kiv.log rec.lrn comps.dat peaks.dat params.lrn summary.csv; do
        [ -e "$f" ] || [ "$f" = summary.csv ] || fail "$what: $f is gone"
        [ -e "$f" ] || continue
        cmp -s "$f" "keep/$f" || fail "$what: $f changed: $(tail -c 200 "$f")"
    done
    ls | grep -q '\.tmp$\|\.new$' && fail "$what: a temporary file was left: $(ls)"
    return 0
}

# Fill the disk to the last page.
dd if=/dev/zero of=filler bs=4096 2>/dev/null

expect "log on a full disk" "Cannot write the log file.*No space left" "$BIN" "$WORK/append.lrn"
expect "appending a recording" "No space left" "$BIN" "$WORK/append.lrn"
expect "a new recording" "Cannot write the new batch file 'rec.lrn': No space left" "$BIN" "$WORK/new.lrn"
expect "result files" "Cannot write comps.dat: No space left" "$BIN" "$WORK/model.lrn" "$SPECTRUM"
grep -q 'Cannot write peaks.dat: No space left' "$WORK/err.txt" || fail "peaks.dat: no message"
grep -q 'Cannot write params.lrn: No space left' "$WORK/err.txt" || fail "params.lrn: no message"
grep -q '^Spectrum|Save' "$WORK/out.txt" && fail "a result file not written was recorded as saved"
expect "--jobs summary" "NO summary written" "$BIN" --jobs 1 "$WORK/model.lrn" "$SPECTRUM" "$SPECTRUM"
# The old table must not pass for this run's.
[ -e summary.csv ] && fail "--jobs on a full disk left the old summary.csv"
# --summary on the full disk from a working folder that has room for kiv.log.
rm -f summary.csv keep/summary.csv
dd if=/dev/zero of=filler2 bs=4096 2>/dev/null
(cd "$WORK" && "$BIN" --summary "$DISK/summary.csv" "$SOURCE/tests/data/hostile/model.lrn" "$SPECTRUM" \
    > out.txt 2> err.txt)
rc=$?
[ $rc = 1 ] || fail "--summary on a full disk: exit status $rc"
grep -q "Could not write $DISK/summary.csv" "$WORK/err.txt" || fail "--summary: no message: $(cat "$WORK/err.txt")"
[ -e summary.csv ] && fail "--summary left a part table"

# The same folder made read-only.
rm -f filler filler2
rm -rf kiv-jobs
mount -o remount,ro "$DISK" || fail "cannot remount read-only"
expect "read-only log" "Cannot open the log file.*Read-only" "$BIN" "$WORK/append.lrn"
grep -q "Read-only file system" "$WORK/err.txt" || fail "read-only: the reason is not given"
expect "read-only results" "Cannot write comps.dat: Read-only" "$BIN" "$WORK/model.lrn" "$SPECTRUM"
expect "read-only recording" "Cannot write the new batch file 'rec.lrn': Read-only" "$BIN" "$WORK/new.lrn"
cd "$WORK" || exit 1
echo "full disk and read-only folder: all cases passed"
