#!/bin/sh
# Made the synthetic demo spectra in this folder (run from the repository
# root after building):
#   demo/synthetic/make.sh build/kiv-synth
# Each synth-NNN.txt is seed NNN: three Gauss peaks on a Shirley background,
# 1000 channels from 500 eV kinetic energy in 0.05 eV steps, Poisson noise;
# synth-NNN.truth holds the true parameters. The generator is deterministic,
# so the same command gives the same files.
set -e
synth=${1:-build/kiv-synth}
cd "$(dirname "$0")"
case $synth in /*) ;; *) synth=$OLDPWD/$synth ;; esac
for seed in 1 2 3 4 5; do
    name=$(printf 'synth-%03d' $seed)
    "$synth" --seed $seed --shape gauss --background shirley --channels 1000 --peaks 3 \
        --truth "$name.truth" "$name.txt"
done
