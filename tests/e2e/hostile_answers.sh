#!/bin/sh
# Hostile answers in a batch: every answer out of its range, every refusal,
# link error and not-implemented command makes kiv-batch exit 1 with the
# reason on standard error, and a refused line leaves the model as it was
# (the saved parameter file and component table equal those of the same
# batch without the line). The cases live in tests/data/hostile/cases.txt.
set -u
. "$2/tests/support/e2e_setup.sh"

SPECTRUM=$SOURCE/tests/data/columns/C1s_sample.csv
MODEL=$SOURCE/tests/data/hostile/model.lrn

# run NAME LINE: the model, LINE, then the result files, in directory NAME.
run() {
    mkdir "$1" && cd "$1" || exit 1
    { cat "$MODEL"; printf '%s\n' "$2"; printf 'Spectrum|Save|Parameters\nSpectrum|Save|Components\n'; } > run.lrn
    "$BIN" run.lrn "$SPECTRUM" > out.txt 2> err.txt
    rc=$?
    cd .. || exit 1
    return $rc
}

run base '# nothing hostile' || fail "the model alone exited $? ($(cat base/err.txt))"
[ -s base/params.lrn ] && [ -s base/comps.dat ] || fail "the model wrote no result files"

n=0
while IFS='	' read -r want text line; do
    case $want in ''|'#'*) continue ;; esac
    n=$((n + 1))
    run "case$n" "$line"
    rc=$?
    [ "$rc" = "$want" ] || fail "'$line' exited $rc, not $want: $(cat case$n/err.txt)"
    if [ "$want" = 1 ]; then
        grep -qF -- "$text" "case$n/err.txt" || fail "'$line': no '$text' on stderr: $(cat case$n/err.txt)"
        grep -q 'did not run cleanly' "case$n/err.txt" || fail "'$line': no summary of the problems"
        # The line named in the report, so a long batch shows where it failed.
        grep -q "line #" "case$n/err.txt" || fail "'$line': the report names no line"
        for f in params.lrn comps.dat; do
            # An abort (bad number) ends the batch before the files are saved.
            [ -e "case$n/$f" ] || grep -q 'aborted' "case$n/err.txt" || fail "'$line': no $f"
            [ -e "case$n/$f" ] || continue
            cmp -s "base/$f" "case$n/$f" || fail "'$line' changed the model ($f)"
        done
    fi
done < "$SOURCE/tests/data/hostile/cases.txt"
[ $n -gt 20 ] || fail "only $n cases read"

# A recording is never replaced by a result file: the parameter file is
# refused, and every recorded line stays in the recording.
mkdir rec && cd rec || exit 1
{ printf 'Batch|New|params.lrn\n'; cat "$MODEL"; printf 'Spectrum|Save|Parameters\nComponent|Advance|Root\nBatch|Close\n'; } > rec.lrn
"$BIN" rec.lrn "$SPECTRUM" > out.txt 2> err.txt && fail "saving over the recording exited 0"
grep -q 'Cannot write params.lrn over the batch file being recorded' err.txt ||
    fail "no reason for the refused parameter file: $(cat err.txt)"
grep -q '^Component|Advance|Root$' params.lrn || fail "lines recorded after the refusal were lost: $(cat params.lrn)"
grep -q '^Component|Change|Peak|Gauss' params.lrn || fail "the recording lost its model lines"
grep -q 'File prepared by' params.lrn || fail "the recording lost its header"
# Nor the log file: not as a plot, nor as --summary, nor as a recording.
printf 'Spectrum|Export plot...|kiv.log\n' > plot.lrn
"$BIN" plot.lrn "$SPECTRUM" > /dev/null 2> err.txt && fail "a plot over kiv.log exited 0"
grep -q 'over the log file' err.txt || fail "no reason for the refused plot: $(cat err.txt)"
grep -q '^# Batch|Execute|plot.lrn$' kiv.log || fail "kiv.log was replaced"
"$BIN" --summary kiv.log plot.lrn "$SPECTRUM" > /dev/null 2>&1
[ $? = 2 ] || fail "--summary kiv.log was not refused as a usage error"
grep -q '^# Batch|Execute|plot.lrn$' kiv.log || fail "kiv.log was replaced by --summary"
printf 'Batch|New|kiv.log\nHelp|About\n' > log.lrn
"$BIN" log.lrn > /dev/null 2> err.txt && fail "recording into kiv.log exited 0"
grep -q 'Cannot record into the log file' err.txt || fail "no reason for the refused recording: $(cat err.txt)"
grep -q '^# Batch|Execute|plot.lrn$' kiv.log || fail "recording into kiv.log emptied it"
cd .. || exit 1
echo "hostile answers: $n cases passed"
