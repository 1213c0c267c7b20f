#!/bin/sh
# kiv-batch records a remark into a new batch file: the file holds exactly
# the header and the remark, kiv.log grows by every recorded line, and bad
# batch files end with a non-zero status instead of a crash or a hang.
set -u
BUILD=$(cd "$1" && pwd)
RUNNER=$BUILD/kiv-batch
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }

printf 'earlier run\n' > kiv.log
cat > remark.lrn <<'LRN'
# a comment, then an empty line

Batch|New|made.lrn
Batch|Remark|Recorded by the end-to-end test
Batch|Close
LRN
"$RUNNER" remark.lrn > out.txt 2> err.txt || fail "clean batch exited $? ($(cat err.txt))"

printf '# \n# Batch|Remark|File prepared by KIV 0.27\n# \nBatch|Remark|Recorded by the end-to-end test\n' > expected.lrn
cmp -s made.lrn expected.lrn || fail "made.lrn differs: $(cat made.lrn)"

{
  printf 'earlier run\n# Batch|Execute|remark.lrn\nBatch|New|made.lrn\n'
  printf '# \n# Batch|Remark|File prepared by KIV 0.27\n# \n'
  printf 'Batch|Remark|Recorded by the end-to-end test\nBatch|Close\n'
} > expected.log
cmp -s kiv.log expected.log || fail "kiv.log differs: $(cat kiv.log)"
grep -q '^Batch|Close$' out.txt || fail "Log page not on standard output"

# A second run appends to kiv.log.
"$RUNNER" remark.lrn > /dev/null 2>&1 || fail "second run"
[ "$(grep -c '^Batch|Close$' kiv.log)" = 2 ] || fail "kiv.log did not keep the first run"

# Unknown command: the question is answered OK, the run goes on, the status says so.
printf 'Component|Change|New\nHelp|About\n' > unknown.lrn
"$RUNNER" unknown.lrn > out.txt 2> err.txt && fail "unknown command exited 0"
grep -q 'Batch error:' err.txt || fail "no batch error on stderr"
grep -q '^Help|About$' out.txt || fail "the line after the unknown one did not run"

# Bad number: aborts.
printf 'Settings|Evaluate|Uncertainty percentage|2.5x\nHelp|About\n' > badnum.lrn
"$RUNNER" badnum.lrn > out.txt 2> err.txt && fail "bad number exited 0"
grep -q 'Bad number format' err.txt || fail "no abort reason"
grep -q '^Help|About$' out.txt && fail "ran on after an abort"

# A file that executes itself ends at the nesting bound.
printf 'Batch|Execute|self.lrn\nBatch|Execute|self.lrn\n' > self.lrn
"$RUNNER" self.lrn > /dev/null 2> err.txt && fail "self-execution exited 0"
grep -q 'nested' err.txt || fail "no nesting message"

# Binary garbage and a very long line.
head -c 65536 /dev/urandom > garbage.lrn
awk 'BEGIN { s = "Spectrum|"; for (i = 0; i < 200000; i++) s = s "x"; print s }' >> garbage.lrn
"$RUNNER" garbage.lrn > /dev/null 2>&1
rc=$?
[ $rc = 1 ] || fail "garbage exited $rc"

# Usage.
"$RUNNER" --help | grep -q '^usage: kiv-batch' || fail "--help"
"$RUNNER" > /dev/null 2>&1; [ $? = 2 ] || fail "no arguments"
"$RUNNER" missing.lrn > /dev/null 2>&1; [ $? = 2 ] || fail "missing batch file"
echo OK
