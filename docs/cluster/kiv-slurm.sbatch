#!/bin/bash
# A Slurm job array over a list of spectra (one path a line in spectra.list):
# task i evaluates lines i*CHUNK+1 .. (i+1)*CHUNK with kiv-batch --jobs on the
# cores it was given, in out/task-<i>/, which then holds kiv-jobs/ and the
# task's own summary.csv. Submit with, for 20000 spectra and CHUNK=100:
#
#   mkdir -p out     # Slurm opens the --output file below before the task runs
#   sbatch --array=0-199 kiv-slurm.sbatch model.lrn spectra.list
#
# and merge when all tasks are done:
#
#   ls out/task-*/summary.csv | sort -V | kiv-batch --merge-summaries summary.csv -
#
# (--cpus-per-task on the command line overrides the 8 below; a node with
# fewer cores would never start a task asking for 8.) A task that was
# stopped (time limit, node failure) and is run again resumes: finished
# spectra of its chunk are not redone.
#
#SBATCH --job-name=kiv
#SBATCH --cpus-per-task=8
#SBATCH --time=01:00:00
#SBATCH --output=out/slurm-%A_%a.txt
set -euo pipefail
CHUNK=${CHUNK:-100}
model=$(realpath "$1")
list=$(realpath "$2")
task=${SLURM_ARRAY_TASK_ID:?run this under sbatch --array}
first=$((task * CHUNK + 1))
last=$((first + CHUNK - 1))
mapfile -t spectra < <(sed -n "${first},${last}p" "$list" | while IFS= read -r f; do realpath -m "$f"; done)
mkdir -p "out/task-$task"
cd "out/task-$task"
[ ${#spectra[@]} -gt 0 ] || exit 0
# --jobs with one spectrum still gives kiv-jobs/ and summary.csv.
exec kiv-batch --jobs "${SLURM_CPUS_PER_TASK:-1}" --resume "$model" "${spectra[@]}"
