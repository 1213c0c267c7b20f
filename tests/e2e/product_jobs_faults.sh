#!/bin/sh
# kiv-batch --jobs when things go wrong: a worker that crashes or hangs (test
# hooks, not real faults) costs only its spectrum and the run still writes
# summary.csv; a model that closes its window is failed, not "ok"; a stopped
# run resumes without redoing finished spectra and ends with the same
# summary as an uninterrupted one; --summary-only keeps only what failed;
# the rows equal those of one spectrum at a time.
set -u
. "$2/tests/support/e2e_setup.sh"

MODEL=$SOURCE/demo/many.lrn
mkdir in
for n in 1 2 3 4 5; do cp "$SOURCE/demo/synthetic/synth-00$n.txt" in/; done
cp in/synth-001.txt in/crash.txt
cp in/synth-002.txt in/hang.txt
printf 'not a spectrum\n' > in/broken.txt

# A reference: every good spectrum alone, as a single run gives it.
mkdir alone && (
    cd alone || exit 1
    for n in 1 2 3 4 5; do
        "$BIN" --summary "$n.csv" "$MODEL" "$WORK/in/synth-00$n.txt" > /dev/null 2>&1 || exit 1
        tail -n +2 "$n.csv" >> rows.txt
    done
) || fail "single runs"

# One crash and one hang among good spectra.
mkdir faults && cd faults || exit 1
start=$(date +%s)
KIV_TEST_WORKER_CRASH=crash.txt KIV_TEST_WORKER_HANG=hang.txt "$BIN" --jobs 2 --timeout 2 "$MODEL" \
    ../in/synth-001.txt ../in/crash.txt ../in/synth-002.txt ../in/hang.txt ../in/synth-003.txt \
    > out.txt 2> err.txt
rc=$?
[ $rc = 1 ] || fail "exit status $rc with a crash and a hang: $(cat err.txt)"
[ $(($(date +%s) - start)) -lt 60 ] || fail "the hanging worker was not stopped"
grep -q 'FAILED  ../in/crash.txt: killed by signal' err.txt || fail "crash not reported: $(cat err.txt)"
grep -q 'FAILED  ../in/hang.txt: took longer than the time limit of 2 s' err.txt ||
    fail "time limit not reported: $(cat err.txt)"
grep -q 'time limit' kiv-jobs/4-hang.txt/err.txt || fail "no reason in the hanging spectrum's err.txt"
tail -n 1 err.txt | grep -q '^kiv-batch: 3 of 5 spectra evaluated, 2 failed; their messages: kiv-jobs/failed.txt' ||
    fail "final line: $(tail -n 1 err.txt)"
[ "$(wc -l < kiv-jobs/failed.txt)" = 3 ] || fail "failed.txt: $(cat kiv-jobs/failed.txt)"
[ "$(wc -l < summary.csv)" = 10 ] || fail "summary of the good spectra: $(cat summary.csv)"
tail -n +2 summary.csv | cut -d, -f1 | sed 's|.*/||' | uniq | tr '\n' ' ' | grep -q '^synth-001.txt synth-002.txt synth-003.txt $' ||
    fail "rows: $(cat summary.csv)"
cd .. || exit 1

# The rows equal the single runs' (file named the same way, absolute).
mkdir all && cd all || exit 1
"$BIN" --jobs 2 "$MODEL" "$WORK"/in/synth-00[1-5].txt > /dev/null 2>&1 || fail "five good spectra"
tail -n +2 summary.csv | cmp -s - ../alone/rows.txt ||
    fail "--jobs rows differ from single runs: $(diff ../alone/rows.txt summary.csv)"
cd .. || exit 1

# Stopped midway by SIGTERM, then resumed: finished spectra are not redone.
mkdir resume && cd resume || exit 1
KIV_TEST_WORKER_HANG=synth-004 "$BIN" --jobs 1 "$MODEL" "$WORK"/in/synth-00[1-5].txt > /dev/null 2> err1.txt &
runner=$!
i=0
while [ $i -lt 300 ] && ! grep -q '\[3/5\]' err1.txt; do sleep 0.1; i=$((i + 1)); done
kill -TERM $runner
wait $runner
rc=$?
[ $rc = 143 ] || fail "a run stopped by SIGTERM ended with $rc: $(cat err1.txt)"
grep -q 'stopped by .* after 3 of 5 spectra' err1.txt || fail "no stop line: $(cat err1.txt)"
[ -e summary.csv ] && fail "a stopped run wrote a summary"
[ "$(grep -c '^ok ' kiv-jobs/journal)" = 3 ] || fail "journal: $(cat kiv-jobs/journal)"
# A run with other arguments may not pick up this journal.
"$BIN" --jobs 1 --resume "$MODEL" "$WORK"/in/synth-00[1-4].txt > /dev/null 2> other.txt
[ $? = 2 ] || fail "resume of another run's journal: $(cat other.txt)"
echo "changed" > kiv-jobs/1-synth-001.txt/marker
"$BIN" --jobs 2 --resume "$MODEL" "$WORK"/in/synth-00[1-5].txt > /dev/null 2> err2.txt || fail "resume: $(cat err2.txt)"
[ "$(grep -c '\] ok ' err2.txt)" = 2 ] || fail "resume redid finished spectra: $(cat err2.txt)"
grep -q '5 of 5 spectra evaluated (3 by an earlier run), 0 failed' err2.txt || fail "resume line: $(cat err2.txt)"
[ -e kiv-jobs/1-synth-001.txt/marker ] || fail "resume touched a finished spectrum's folder"
cmp -s summary.csv ../all/summary.csv || fail "resumed summary differs: $(diff summary.csv ../all/summary.csv)"
cd .. || exit 1

# A model that closes its window gives no rows: failed, not "ok (0 peaks)".
mkdir closed && cd closed || exit 1
{ cat "$MODEL"; echo 'Spectrum|Close'; } > closes.lrn
"$BIN" --jobs 1 closes.lrn ../in/synth-001.txt ../in/synth-002.txt > /dev/null 2> err.txt
[ $? = 1 ] || fail "a closed model passed: $(cat err.txt)"
grep -q 'FAILED  ../in/synth-001.txt' err.txt || fail "closed model not failed: $(cat err.txt)"
grep -q 'closed the spectrum window' kiv-jobs/1-synth-001.txt/err.txt || fail "no reason for the closed model"
grep -q ' ok ' err.txt && fail "a closed model reported ok: $(cat err.txt)"
cd .. || exit 1

# --summary-only: the folders of clean spectra go, a failed one stays.
mkdir lean && cd lean || exit 1
"$BIN" --jobs 2 --summary-only "$MODEL" ../in/synth-001.txt ../in/broken.txt ../in/synth-002.txt \
    > /dev/null 2> err.txt
[ "$(wc -l < summary.csv)" = 7 ] || fail "summary-only summary: $(cat summary.csv)"
[ -e kiv-jobs/1-synth-001.txt ] && fail "summary-only kept a clean spectrum's folder"
[ -s kiv-jobs/2-broken.txt/err.txt ] || fail "summary-only dropped the failed spectrum's messages"
cd .. || exit 1

# Option errors.
"$BIN" --jobs 2 --timeout -1 "$MODEL" in/synth-001.txt > /dev/null 2>&1; [ $? = 2 ] || fail "--timeout -1"
"$BIN" --jobs 2 --timeout x "$MODEL" in/synth-001.txt > /dev/null 2>&1; [ $? = 2 ] || fail "--timeout x"
echo OK
