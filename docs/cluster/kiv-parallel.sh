#!/bin/sh
# Evaluates many spectra with one batch file under GNU parallel, on this
# machine or across hosts that share the file system (same paths everywhere):
#
#   kiv-parallel.sh MODEL.lrn OUTDIR SPECTRUM...
#   find /data -name '*.vms' | kiv-parallel.sh MODEL.lrn OUTDIR
#
# Every spectrum gets OUTDIR/<n>/ with its result files, out.txt, err.txt and
# its own summary.csv; at the end they are merged into OUTDIR/summary.csv.
# Environment:
#   KIV_HOSTS  GNU parallel --sshlogin list, e.g. "8/node1,8/node2,:"
#              (":" is this machine; default ":")
#   KIV_JOBS   jobs per host when KIV_HOSTS gives none (default: one per core)
#   KIV_BATCH  the kiv-batch program (default: kiv-batch on the PATH)
# Exit status: 0 when every spectrum ran cleanly, 1 otherwise.
set -eu
if [ $# -lt 2 ]; then
    echo "usage: kiv-parallel.sh MODEL.lrn OUTDIR [SPECTRUM...]" >&2
    exit 2
fi
model=$(realpath "$1")
out=$(realpath -m "$2")
shift 2
mkdir -p "$out"
kiv=${KIV_BATCH:-kiv-batch}

list() {
    if [ $# -gt 0 ]; then printf '%s\n' "$@"; else cat; fi
}

status=0
list "$@" | while IFS= read -r f; do realpath "$f"; done |
    parallel --will-cite --sshlogin "${KIV_HOSTS:-:}" --jobs "${KIV_JOBS:-100%}" --halt never \
        --joblog "$out/joblog.txt" \
        "mkdir -p '$out'/{#} && cd '$out'/{#} && '$kiv' --summary summary.csv '$model' {} > out.txt 2> err.txt" ||
    status=1

# One table: the header once, then every task's rows in task order.
find "$out" -mindepth 2 -maxdepth 2 -name summary.csv | sort -V |
    "$kiv" --merge-summaries "$out/summary.csv" - || status=1
echo "kiv-parallel: summary in $out/summary.csv, jobs in $out/joblog.txt" >&2
exit $status
