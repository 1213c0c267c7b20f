#!/bin/sh
# Side by side with fityk (cfityk): the same synthetic files and the same
# starting values (the program's own estimates), fitted by our Powell and
# Levenberg-Marquardt fits and by fityk's Levenberg-Marquardt and Nelder-Mead. Prints wall time, objective
# evaluations and the final weighted sum of squared residuals (WSSR, which is
# our chi-square times the number of channels). "wall s" is the whole process
# (loading, estimates, fit; the best of 5 runs for the short case, of 3 for
# the 10-Voigt case of seed 1; for Levenberg-Marquardt without making the
# synthetic file, which the Powell runs made); "fit s" is the processor time
# of the fit alone in that best run (for fityk the CPU time it reports, to
# 0.01 s).
#
#   bench/fit_vs_fityk.sh [BUILD_DIR]      (default: build)
#
# Installs the Debian packages fityk and bc when they are missing.
set -eu

# The clock is read by bash itself: `date` in a command substitution would
# add the start of a process of its own (about 10 ms on a small virtual
# machine) to every whole-process time.
[ -n "${BASH_VERSION:-}" ] || exec bash "$0" "$@"
export LC_NUMERIC=C

build=${1:-build}
bench="$build/bench_fit_vs_fityk"
[ -x "$bench" ] || { echo "missing $bench (build the bench_fit_vs_fityk target)" >&2; exit 1; }

here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/install-deps" fityk bc

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The smallest of two numbers (for best-of-N wall times).
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (a + 0 < b + 0) ? a : b }'; }

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# median_wall SCRIPT REPEATS -> the median wall seconds of REPEATS cfityk runs
median_wall() {
    for _ in $(seq 1 "$2"); do
        t0=$EPOCHREALTIME
        cfityk -n -I -q "$1" >/dev/null 2>&1 || true
        t1=$EPOCHREALTIME
        echo "$t1 - $t0" | bc -l
    done | median
}

# fityk_fit_wall DIR METHOD REPEATS -> median wall of the script with the fit
# minus that of the script without its "fit" line (fityk_run wrote both)
fityk_fit_wall() {
    dir=$1 method=$2 repeats=$3
    with=$(median_wall "$dir/$method.fit" "$repeats")
    without=$(median_wall "$dir/$method-nofit.fit" "$repeats")
    echo "$with - $without" | bc -l
}

# fityk_run DIR METHOD REPEATS -> "wall_seconds cpu_seconds evaluations wssr"
# (the best wall time of REPEATS runs)
fityk_run() {
    dir=$1 method=$2 repeats=$3
    {
        echo "set max_wssr_evaluations = 100000"
        echo "set max_fitting_time = 600"
        echo "@0 < '$dir/data.dat':1:2:3:"
        cat "$dir/start.fit"
        echo "set fitting_method = $method"
        echo "fit"
        echo "info fit"
    } >"$dir/$method.fit"
    grep -v '^fit$' "$dir/$method.fit" >"$dir/$method-nofit.fit"
    best=1e9
    for _ in $(seq 1 "$repeats"); do
        t0=$EPOCHREALTIME
        cfityk -n -I -q "$dir/$method.fit" >"$dir/$method.out" 2>&1 || true
        t1=$EPOCHREALTIME
        wall=$(echo "$t1 - $t0" | bc -l)
        [ "$(smaller "$wall" "$best")" = "$wall" ] || continue
        best=$wall
        report=$(grep "^$method: .* evaluations" "$dir/$method.out" | tail -1)
        evals=$(echo "$report" | sed -n 's/.*: \([0-9][0-9]*\) evaluations.*/\1/p')
        cpu=$(echo "$report" | sed -n 's/.*evaluations, \([0-9.]*\) s\. of CPU.*/\1/p')
        wssr=$(sed -n 's/^WSSR=\([-0-9.eE+]*\) .*/\1/p' "$dir/$method.out" | tail -1)
    done
    echo "$best ${cpu:-?} ${evals:-?} ${wssr:-?}"
}

printf '%-34s %-30s %9s %9s %12s %14s %11s\n' "case" "method" "wall s" "fit s" "evaluations" "WSSR" "fit wall s"

# run_case NAME SHAPE PEAKS CHANNELS SEED REPEATS: wall times are the best of
# REPEATS whole-process runs (the short case is dominated by start-up noise).
run_case() {
    name=$1 shape=$2 peaks=$3 channels=$4 seed=$5 repeats=$6
    dir="$work/$shape$peaks-$seed"
    mkdir -p "$dir"
    for iters in 30 200; do
        best=1e9 bestline=
        for _ in $(seq 1 "$repeats"); do
            t0=$EPOCHREALTIME
            line=$("$bench" --shape "$shape" --peaks "$peaks" --channels "$channels" --seed "$seed" \
                            --dir "$dir" --max-iterations "$iters" | sed -n 's/^ours //p')
            t1=$EPOCHREALTIME
            wall=$(echo "$t1 - $t0" | bc -l)
            [ "$(smaller "$wall" "$best")" = "$wall" ] || continue
            best=$wall bestline=$line
        done
        set -- $bestline
        printf '%-34s %-30s %9.4f %9.4f %12s %14.4f %11s\n' "$name" "ours Powell, max $iters iterations" \
               "$best" "$1" "$2" "$4" "-"
    done
    for iters in 30 200; do
        best=1e9 bestline=
        for _ in $(seq 1 "$repeats"); do
            t0=$EPOCHREALTIME
            line=$("$bench" --shape "$shape" --peaks "$peaks" --channels "$channels" --seed "$seed" \
                            --dir "$dir" --max-iterations "$iters" --method lm --reuse 1 | sed -n 's/^ours //p')
            t1=$EPOCHREALTIME
            wall=$(echo "$t1 - $t0" | bc -l)
            [ "$(smaller "$wall" "$best")" = "$wall" ] || continue
            best=$wall bestline=$line
        done
        set -- $bestline
        printf '%-34s %-30s %9.4f %9.4f %12s %14.4f %11s\n' "$name" "ours Levenberg-Marquardt, max $iters" \
               "$best" "$1" "$2" "$4" "-"
    done
    for method in levenberg_marquardt nelder_mead_simplex; do
        set -- $(fityk_run "$dir" "$method" "$repeats")
        # Medians of at least 5 runs each: a difference of two walls.
        alone=$(fityk_fit_wall "$dir" "$method" $((repeats > 5 ? repeats : 5)))
        printf '%-34s %-30s %9.4f %9s %12s %14s %11.4f\n' "$name" "fityk $method" "$1" "$2" "$3" "$4" "$alone"
    done
}

# What any program's whole process costs here before it does anything: the
# best of 5 starts of /bin/true (no C++ runtime, one shared library). Where
# this is above fityk's fit alone, no whole process can be below it.
best=1e9
for _ in 1 2 3 4 5; do
    t0=$EPOCHREALTIME
    /bin/true
    t1=$EPOCHREALTIME
    best=$(smaller "$(echo "$t1 - $t0" | bc -l)" "$best")
done
printf '%-34s %-30s %9.4f %9s %12s %14s %11s\n' "process floor" "/bin/true, whole process" "$best" "-" "-" "-" "-"

# The 10-Voigt case of seed 1, the first seed whose estimates land on all ten
# peaks. Seed 5 is kept beside it: one estimate falls on a dip beside the
# largest peak, and the limits it gets keep that peak from where the
# unconstrained fityk takes it, so the two fits no longer solve one problem.
run_case "3 Gauss, linear, 1000 channels" gauss 3 1000 3 5
run_case "10 Voigt, linear, 10000 channels" voigt 10 10000 1 3
run_case "10 Voigt, seed 5 (1 peak lost)" voigt 10 10000 5 1
