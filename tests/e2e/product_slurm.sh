#!/bin/sh
# The Slurm job-array recipe on a real single-node cluster that
# tools/slurm-test starts and stops itself (skipped, status 77, where Slurm
# and munge are not installed or the test does not run as root).
exec bash "$2/tools/slurm-test" "$1" "$2"
