#!/bin/sh
# The GNU parallel recipe of the user guide (docs/cluster/kiv-parallel.sh) on
# this machine only: every spectrum in its own task directory with its own
# summary, merged into one table; a broken spectrum makes the status 1 and
# leaves the others' rows in place.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }
if ! command -v parallel > /dev/null 2>&1; then
    echo "GNU parallel is not installed (tools/install-deps installs it)" >&2
    exit 1
fi

cp "$SOURCE"/demo/synthetic/synth-00[1-3].txt .
printf 'not a spectrum\n' > broken.txt
export KIV_BATCH="$BUILD/kiv-batch" KIV_HOSTS=2/:
ls synth-*.txt broken.txt | "$SOURCE/docs/cluster/kiv-parallel.sh" "$SOURCE/demo/many.lrn" out > log.txt 2>&1
rc=$?
[ $rc = 1 ] || fail "status $rc with a broken spectrum: $(cat log.txt)"
[ "$(ls -d out/*/ | wc -l)" = 4 ] || fail "not one directory per spectrum: $(ls out)"
[ "$(cat out/*/summary.csv | grep -c '^file,')" = 3 ] || fail "not three task summaries"
[ "$(head -n 1 out/summary.csv | cut -c1-20)" = "file,region,dataset," ] || fail "merged header"
[ "$(wc -l < out/summary.csv)" = 10 ] || fail "merged table has not 9 rows: $(cat out/summary.csv)"
for n in 1 2 3; do
    [ "$(grep -c "synth-00$n.txt" out/summary.csv)" = 3 ] || fail "rows of synth-00$n.txt"
done
grep -q broken out/summary.csv && fail "rows of the broken spectrum"

# The same spectra in one kiv-batch --jobs run give the same rows.
"$BUILD/kiv-batch" --jobs 2 "$SOURCE/demo/many.lrn" "$WORK"/synth-00[1-3].txt 2> /dev/null ||
    fail "kiv-batch --jobs"
sort summary.csv > a.txt
sort out/summary.csv > b.txt
cmp -s a.txt b.txt || fail "parallel recipe and --jobs differ"
echo OK
