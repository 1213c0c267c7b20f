#!/bin/sh
# kiv --execute: a batch file writes a remark into a new batch file, closes it
# and leaves the program. The new file holds exactly the header and the
# remark; kiv.log grows by the recorded lines; the program ends by itself.
set -eu
BUILD=$1
KIV="$BUILD/kiv"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

printf 'earlier run\n' > kiv.log
cat > run.lrn <<BATCH
# writes a remark into a new file
Batch|New|$WORK/out.lrn
Batch|Remark|hello from the shell test
Batch|Close
File|Exit
BATCH

command -v xdotool >/dev/null || { echo "xdotool is needed to answer the remark box"; exit 1; }

# Executing a remark asks the user to press OK: do it like a person would.
(
    for _ in $(seq 1 120); do
        for w in $(xdotool search --name "^Batch Remark" 2>/dev/null); do
            xdotool windowfocus --sync "$w" key --window "$w" Return 2>/dev/null || true
        done
        sleep 0.5
    done
) &
presser=$!

status=0
timeout 60 "$KIV" --execute run.lrn > kiv.out 2>&1 || status=$?
kill "$presser" 2>/dev/null || true
if [ "$status" -ne 0 ]; then
    echo "kiv did not end by itself (status $status)"; cat kiv.out; exit 1
fi

cat > expected <<EXPECTED
# 
# Batch|Remark|File prepared by KIV 0.27
# 
Batch|Remark|hello from the shell test
EXPECTED
if ! cmp -s expected out.lrn; then
    echo "new batch file differs:"; diff expected out.lrn || true; exit 1
fi

# The log keeps the earlier run and gains this run's lines in order.
head -n 1 kiv.log | grep -qx 'earlier run' || { echo "kiv.log lost its old lines"; exit 1; }
for line in "# Batch|Execute|run.lrn" "Batch|New|$WORK/out.lrn" "Batch|Remark|hello from the shell test" "Batch|Close"; do
    grep -qxF "$line" kiv.log || { echo "kiv.log misses: $line"; cat kiv.log; exit 1; }
done
echo "shell_remark: ok"
