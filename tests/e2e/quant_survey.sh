#!/bin/sh
# Quantification without a display: demo/quant.lrn on the MgFe2O4 survey
# writes quant.dat (CR LF, the header, four peaks and four elements whose
# shares add up to 100 and follow by hand from area, RSF and E_K^0.6), the
# Print page ends with the composition, the settings and save lines are
# recorded, and kiv-batch --jobs puts the assignments and at.% in summary.csv.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
BIN=$BUILD/kiv-batch
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$WORK/demo/real" && cp "$SOURCE/demo/quant.lrn" "$WORK/demo/" &&
    cp "$SOURCE/demo/real/regular.vms" "$WORK/demo/real/" || fail "copy"
cd "$WORK/demo" || exit 1
"$BIN" quant.lrn > out.txt 2> err.txt || fail "kiv-batch: $(cat err.txt)"
[ -s quant.dat ] || fail "no quant.dat"
[ "$(tr -d '\r' < quant.dat | wc -c)" -lt "$(wc -c < quant.dat)" ] || fail "quant.dat without CR LF"
tr -d '\r' < quant.dat > q.txt
printf 'Assignment\tEnergy\tArea\tArea uncertainty\tRSF\tCorrected area\tAt%%\tAt%% uncertainty\n' > header.txt
head -n 1 q.txt | cmp -s - header.txt || fail "header: $(head -n 1 q.txt)"
[ "$(wc -l < q.txt)" = 9 ] || fail "rows: $(cat q.txt)"
cut -f 1 q.txt | tail -n 8 | tr '\n' ' ' | grep -qx 'O 1s Fe 2p3/2 C 1s Mg 2p O Fe C Mg ' || fail "assignments: $(cat q.txt)"
# Shares: the elements add up to 100; each peak's share is its area over
# RSF * E_K^0.6 (E_K: the energy column, a kinetic-energy spectrum) over the sum.
awk -F'\t' 'NR > 1 && NR <= 5 { c[NR] = $3 / ($5 * exp(0.6 * log($2))); s += c[NR]; p[NR] = $7 }
    NR > 5 { t += $7 }
    END { if (t < 99.98 || t > 100.02) exit 1
          for (i = 2; i <= 5; i++) { d = 100 * c[i] / s - p[i]; if (d < -0.01 || d > 0.01) exit 1 } }' q.txt ||
    fail "shares do not follow from the areas: $(cat q.txt)"
grep -q '^Composition (at.%): O ' out.txt || fail "no composition on the Print page"
grep -q '^Settings|XPS|Quantification...|Scofield|0|0.6$' kiv.log || fail "settings line not recorded"
grep -q '^Spectrum|Save|Quantification$' kiv.log || fail "save line not recorded"

# Many spectra: the summary carries each peak's assignment and shares.
sed -e '/Print/d' quant.lrn | grep -v '^File|' > many.lrn
"$BIN" --jobs 2 many.lrn real/regular.vms real/regular.vms > /dev/null 2> jobs.txt || fail "jobs: $(cat jobs.txt)"
head -n 1 summary.csv | grep -q ',assignment,at_percent,at_percent_uncertainty,element_at_percent,flags$' ||
    fail "summary header: $(head -n 1 summary.csv)"
[ "$(grep -c ',Mg 2p,' summary.csv)" = 2 ] || fail "summary rows: $(cat summary.csv)"
o=$(awk -F'\t' '$1 == "O" { print $7 }' q.txt)
# Fields by their header names: columns may be added.
awk -F, -v o="$o" 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    $col["assignment"] == "O 1s" { d = $col["element_at_percent"] - o; if (d < -0.01 || d > 0.01) exit 1; n++ }
    END { exit n != 2 }' summary.csv ||
    fail "summary at.% of O differs from quant.dat ($o): $(cat summary.csv)"
echo OK
