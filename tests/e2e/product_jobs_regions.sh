#!/bin/sh
# kiv-batch --jobs evaluates every region of a multi-region VAMAS file, each
# in its own subfolder, with a row group per region named in the summary;
# --region picks some (the same rows as in the run over all of them), and a
# file without the region asked for is failed with the names it has.
set -u
. "$2/tests/support/e2e_setup.sh"

VMS=$SOURCE/tests/data/vamas/0-150W.vms   # regions: wide, Ni 2p, O 1s, C 1s, W 4f
printf 'Component|Change|New|1\nComponent|Change|Peak|Gauss|0x0|0x0\nSpectrum|Save|Peaks\n' > peak.lrn

mkdir all && cd all || exit 1
"$BIN" --jobs 2 ../peak.lrn "$VMS" > /dev/null 2> err.txt || fail "all regions: $(cat err.txt)"
tail -n +2 summary.csv | cut -d, -f2 | tr '\n' '|' | grep -qx 'wide|Ni 2p|O 1s|C 1s|W 4f|' ||
    fail "region column: $(cat summary.csv)"
tail -n +2 summary.csv | cut -d, -f1 | sort -u | grep -qx "$VMS" || fail "file column: $(cat summary.csv)"
for d in 1-wide 2-Ni_2p 3-O_1s 4-C_1s 5-W_4f; do
    [ -s "kiv-jobs/1-0-150W.vms/$d/peaks.dat" ] || fail "no peaks.dat for region $d: $(find kiv-jobs)"
done
cd .. || exit 1

mkdir some && cd some || exit 1
"$BIN" --jobs 1 --region 'c 1S' --region 'O  1s' ../peak.lrn "$VMS" > /dev/null 2> err.txt ||
    fail "--region: $(cat err.txt)"
tail -n +2 summary.csv > rows.txt
grep -e ',O 1s,' -e ',C 1s,' ../all/summary.csv | cmp -s - rows.txt ||
    fail "rows of the picked regions differ: $(cat summary.csv)"
[ -e kiv-jobs/1-0-150W.vms/1-wide ] && fail "a region not asked for was evaluated"
cd .. || exit 1

mkdir none && cd none || exit 1
"$BIN" --jobs 1 --region 'Xe 3d' ../peak.lrn "$VMS" > /dev/null 2> err.txt
[ $? = 1 ] || fail "a missing region passed: $(cat err.txt)"
grep -q "No region asked for in .*(its regions: 'wide', 'Ni 2p', 'O 1s', 'C 1s', 'W 4f')" err.txt ||
    fail "no names of the regions: $(cat err.txt)"
cd .. || exit 1
echo OK
