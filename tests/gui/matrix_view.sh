#!/bin/sh
# A two-dimensional spectrum (a 128 by 128 matrix, not the usual 256) in its
# window: the image and the legend are drawn, the status field names the
# root component, a screenshot goes into the test's output folder, and the
# program ends by itself.
set -eu
BUILD=$1
KIV="$BUILD/kiv"
OUT="$BUILD/test-output/gui_matrix_view"
rm -rf "$OUT"
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v python3 >/dev/null || fail "python3 is needed to write the matrix file"

# Side, value size, energy points (unsigned 16-bit little-endian), then the
# matrix row by row: a bright spot off the centre on a sloped floor.
python3 - <<'PY'
import math, struct
n = 128
with open("spot.mat", "wb") as f:
    f.write(struct.pack("<3H", n, 2, 1))
    for r in range(n):
        for c in range(n):
            v = 100 + 2 * c + 3000 * math.exp(-((r - 40) ** 2 + (c - 80) ** 2) / 200.0)
            f.write(struct.pack("<H", int(v)))
PY

cat > run.lrn <<BATCH
File|Spectrum|Load...|$WORK/spot.mat
File|Execute|import -window root $OUT/matrix.png
File|Exit
BATCH

status=0
KIV_STATUS_LOG="$WORK/status.log" timeout 60 "$KIV" --execute run.lrn > kiv.out 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat kiv.out; fail "kiv did not end by itself (status $status)"; }
grep -q "spot.mat" status.log || fail "no window for the matrix"
grep -q "$(printf '\t0\tComponent#0: ')" status.log || fail "root status field"
[ -s "$OUT/matrix.png" ] || fail "screenshot missing"
colours=$(convert "$OUT/matrix.png" -format %k info:)
[ "$colours" -gt 12 ] || fail "screenshot looks blank ($colours colours)"
echo "matrix_view: ok ($OUT)"
