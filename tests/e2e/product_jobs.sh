#!/bin/sh
# One batch file over several spectra: with --jobs 2 and in turn without it,
# every spectrum gets a working directory of its own with its result files,
# summary.csv in the starting directory lists three peaks per good spectrum
# with the fitted values, and a spectrum that cannot be read is reported
# without stopping the others (exit status 1). Also --summary for one
# spectrum and --merge-summaries.
set -u
. "$2/tests/support/e2e_setup.sh"

DEMO=$SOURCE/demo
mkdir in
cp "$DEMO"/synthetic/synth-001.txt "$DEMO"/synthetic/synth-002.txt in/
printf 'not a spectrum\n' > in/broken.txt
# The same name twice must not share a directory.
mkdir in/again && cp "$DEMO"/synthetic/synth-001.txt in/again/

header='file,region,dataset,label,area,area_uncertainty,position,position_uncertainty,fwhm,fwhm_uncertainty,lorentz_fwhm,lorentz_fwhm_uncertainty,gauss_fwhm,gauss_fwhm_uncertainty,height,height_uncertainty,chi_square,assignment,at_percent,at_percent_uncertainty,element_at_percent,flags'

for mode in parallel sequential; do
    mkdir "$mode" && cd "$mode" || exit 1
    if [ $mode = parallel ]; then set -- --jobs 2; else set --; fi
    "$BIN" "$@" "$DEMO/many.lrn" ../in/synth-001.txt ../in/broken.txt ../in/synth-002.txt \
        ../in/again/synth-001.txt > out.txt 2> err.txt
    rc=$?
    [ $rc = 1 ] || fail "$mode: exit status $rc with a broken spectrum"
    grep -q 'FAILED.*broken.txt' err.txt || fail "$mode: failure not reported: $(cat err.txt)"
    grep -q '3 of 4 spectra evaluated, 1 failed' err.txt || fail "$mode: no final count: $(cat err.txt)"
    [ "$(grep -c '\[[1-4]/4\]' err.txt)" = 4 ] || fail "$mode: progress lines missing"

    for d in 1-synth-001.txt 3-synth-002.txt 4-synth-001.txt; do
        for f in peaks.dat comps.dat params.lrn fit.png kiv.log; do
            [ -s "kiv-jobs/$d/$f" ] || fail "$mode: kiv-jobs/$d/$f missing"
        done
    done
    [ -s kiv-jobs/2-broken.txt/err.txt ] || fail "$mode: no err.txt for the broken spectrum"

    [ "$(head -n 1 summary.csv)" = "$header" ] || fail "$mode: summary header: $(head -n 1 summary.csv)"
    [ "$(wc -l < summary.csv)" = 10 ] || fail "$mode: summary has not 9 rows: $(cat summary.csv)"
    grep -q broken summary.csv && fail "$mode: rows of the failed spectrum"
    # Rows in the order the spectra were given, 3 per spectrum.
    awk -F, 'NR > 1 { print $1 }' summary.csv | sed 's|.*/in/||' | uniq -c | awk '{ print $1, $2 }' \
        > order.txt
    printf '3 synth-001.txt\n3 synth-002.txt\n3 again/synth-001.txt\n' | cmp -s - order.txt ||
        fail "$mode: row order: $(cat order.txt)"
    cd .. || exit 1
done
cmp -s parallel/summary.csv sequential/summary.csv || fail "parallel and sequential summaries differ"

# The fitted values are the true ones of synth-001 (see its .truth file)
# within a few uncertainties, and the uncertainties are set.
truth=$DEMO/synthetic/synth-001.truth
for k in 1 2 3; do
    e=$(awk -v k="peak$k.energy" '$1 == k { print $2 }' "$truth")
    awk -F, -v e="$e" 'NR > 1 && $1 ~ /in\/synth-001/ {
            d = $7 - e; if (d < 0) d = -d
            if (d < 4 * $8 + 0.01 && $8 > 0 && $10 > 0 && $6 > 0 && $17 > 0) found = 1 }
        END { exit !found }' parallel/summary.csv || fail "no row near the true energy $e"
done

# One spectrum, its summary only on request, in the working directory.
mkdir single && cd single || exit 1
"$BIN" --summary one.csv "$DEMO/many.lrn" ../in/synth-002.txt > out.txt 2> err.txt || fail "single run: $(cat err.txt)"
[ -s peaks.dat ] || fail "single run: no peaks.dat in the working directory"
[ -e kiv-jobs ] && fail "single run made job directories"
[ "$(wc -l < one.csv)" = 4 ] || fail "single run: one.csv: $(cat one.csv)"
# A comma in a file name is quoted.
cp ../in/synth-002.txt '../in/odd, "name".txt'
"$BIN" --summary odd.csv "$DEMO/many.lrn" '../in/odd, "name".txt' > /dev/null 2>&1 || fail "odd name"
[ "$(grep -c '^"../in/odd, ""name"".txt",Reg#0,1,' odd.csv)" = 3 ] || fail "odd name not quoted: $(cat odd.csv)"
cd .. || exit 1

# Merging: the header once, rows in order; a foreign table is refused.
"$BIN" --merge-summaries merged.csv single/one.csv parallel/summary.csv || fail "merge"
[ "$(wc -l < merged.csv)" = 13 ] || fail "merged rows: $(cat merged.csv)"
[ "$(grep -c '^file,' merged.csv)" = 1 ] || fail "merged header repeated"
printf 'a,b\n1,2\n' > foreign.csv
"$BIN" --merge-summaries bad.csv single/one.csv foreign.csv 2> err.txt && fail "foreign table merged"
[ -e bad.csv ] && fail "output written for a refused merge"

# Usage errors.
"$BIN" --jobs 0 "$DEMO/many.lrn" in/synth-001.txt > /dev/null 2>&1; [ $? = 2 ] || fail "--jobs 0"
"$BIN" --jobs 2 "$DEMO/many.lrn" > /dev/null 2>&1; [ $? = 2 ] || fail "--jobs without spectra"
echo OK
