#!/bin/sh
# The same fit in the window (kiv under Xvfb and openbox) and in kiv-batch:
# one batch file per case loads a spectrum, builds a model and fits it; both
# programs stamp each batch line they step to (KIV_LINE_TIMES), and the fit's
# time is the stamp of the line after the fit minus the fit line's own. In
# kiv that line is stepped at the next idle time, so the progress dialog,
# the repaints and the table refreshes the fit leaves behind are counted.
# Prints the median of REPEATS runs per program in milliseconds (at least 25
# for the C 1s case), by the wall clock and in processor time of the program
# (the latter leaves out the X server's share, but also the neighbours' on a
# busy machine), kiv's extra time, the ratio of the medians kiv / kiv-batch,
# and the median of the ratios of runs made one after the other ("paired",
# which a slow spell of a shared machine moves least).
#
#   bench/fit_in_window.sh [BUILD_DIR] [REPEATS]     (default: build 5)
#
# Cases: the demo's C 1s model (352 channels, Shirley, three linked Voigt
# peaks and a Gauss) and 10 Voigt peaks on a linear background (10,000
# synthetic channels, kiv-synth seed 1), each with Levenberg-Marquardt and
# with Powell. Needs the kiv, kiv-batch and kiv-synth targets.
set -eu

build=$(cd "${1:-build}" && pwd)
repeats=${2:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
for program in kiv kiv-batch kiv-synth; do
    [ -x "$build/$program" ] || { echo "missing $build/$program (build the $program target)" >&2; exit 1; }
done
"$here/tools/install-deps" xvfb openbox

work=$(mktemp -d)
xvfb_pid= wm_pid=
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A display of our own: Xvfb picks a free number and writes it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

# The demo's model up to its fit, reading the spectrum from the demo folder.
sed -n '/^File|Spectrum|Load/,/^Spectrum|Evaluate|Fit$/p' "$here/demo/demo.lrn" | grep -v '^#' |
    sed "s#real/C1s_sample.csv#$here/demo/real/C1s_sample.csv#" | grep -v '^Spectrum|Evaluate|Fit$' \
    >"$work/small.model"

# Ten Voigt peaks, each estimated between markers two widths around its
# true energy, and a linear background over the whole range.
"$build/kiv-synth" --seed 1 --shape voigt --background linear --channels 10000 --peaks 10 \
    --truth "$work/large.truth" "$work/large.txt" >/dev/null
awk -v file="$work/large.txt" '
    /^first_energy / { first = $2 } /^energy_step / { step = $2 } /^channels / { n = $2 }
    /^peak[0-9]*\.energy / { split($1, k, "."); e[k[1]] = $2; order[++peaks] = k[1] }
    /^peak[0-9]*\.width / { split($1, k, "."); w[k[1]] = $2 }
    /^peak[0-9]*\.lorentz_width / { split($1, k, "."); l[k[1]] = $2 }
    END {
        last = first + (n - 1) * step
        print "File|Spectrum|Load...|" file
        print "Component|Change|New|1"
        print "Settings|Display|Marker...|" last "|" first
        print "Component|Change|Background|Polynom|0xd|0x0"
        for (i = 1; i <= peaks; ++i) {
            p = order[i]; reach = w[p] + l[p]
            print "Component|Change|New|" i + 1
            print "Settings|Display|Marker...|" e[p] + reach "|" e[p] - reach
            print "Component|Change|Peak|Voigt-4|0x0|0x0"
        }
        print "Component|Advance|Root"
    }' "$work/large.truth" >"$work/large.model"

# fit_ms PROGRAM BATCH -> "wall processor" milliseconds of the fit line, or
# "failed"
fit_ms() {
    rm -f "$work/times"
    if ! (cd "$work" && KIV_LINE_TIMES="$work/times" timeout 300 "$@" >"$work/out" 2>&1); then
        echo failed
        cp "$work/out" "$work/failed.out"
        return
    fi
    awk -F '\t' 'fit { printf "%.1f %.1f\n", ($1 - fit) * 1000, ($2 - cpu) * 1000; exit }
                 $3 == "Spectrum|Evaluate|Fit" { fit = $1; cpu = $2 }' "$work/times"
}

# median COLUMN < FILE
median() {
    cut -d ' ' -f "$1" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

printf '%-26s %-20s %-9s %10s %10s %10s %7s %7s\n' case method clock "batch ms" "kiv ms" "extra ms" ratio paired
for case in small large; do
    for method in Levenberg-Marquardt Powell; do
        batch="$work/$case-$method.lrn"
        {
            echo "Settings|Evaluate|Fit method|$method"
            echo "Settings|Evaluate|Fit parameters|100|1|1E-5"
            cat "$work/$case.model"
            echo "Spectrum|Evaluate|Fit"
            echo "# the fit ends where this line starts"
        } >"$batch"
        sed '$a File|Exit' "$batch" >"$work/$case-$method-gui.lrn"
        # Runs in pairs, kiv-batch then kiv, so that a slow spell of the
        # machine falls on both; a pair with a failed run is left out, and said.
        # The C 1s fit takes milliseconds: it runs at least 25 times.
        runs=$repeats
        [ "$case" = small ] && [ "$runs" -lt 25 ] && runs=25
        : >"$work/pairs"
        failed=0
        for _ in $(seq 1 "$runs"); do
            b=$(fit_ms "$build/kiv-batch" "$batch")
            k=$(fit_ms "$build/kiv" --execute "$work/$case-$method-gui.lrn")
            if [ "$b" = failed ] || [ "$k" = failed ]; then
                failed=$((failed + 1))
                continue
            fi
            echo "$b $k" >>"$work/pairs"
        done
        if [ "$failed" -gt 0 ]; then
            echo "$case $method: $failed of $runs pairs had a failed run; the last one's output:" >&2
            tail -n 5 "$work/failed.out" >&2
        fi
        [ -s "$work/pairs" ] || continue
        label="C 1s demo, 352 channels"
        [ "$case" = large ] && label="10 Voigt, 10000 channels"
        for column in 1 2; do
            clock=wall
            [ "$column" = 2 ] && clock=processor
            b=$(median "$column" <"$work/pairs")
            k=$(median "$((column + 2))" <"$work/pairs")
            paired=$(awk -v c="$column" '{ print $(c + 2) / $c }' "$work/pairs" | median 1)
            awk -v l="$label" -v m="$method" -v c="$clock" -v b="$b" -v k="$k" -v p="$paired" \
                'BEGIN { printf "%-26s %-20s %-9s %10.1f %10.1f %10.1f %7.2f %7.2f\n", l, m, c, b, k, k - b, k / b, p }'
        done
    done
done
