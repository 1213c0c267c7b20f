# Sourced by the end-to-end scripts (arguments: build folder, source folder):
# absolute BUILD and SOURCE, BIN = kiv-batch, a private working folder that
# is removed at exit and made the current one, and fail().
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
BIN=$BUILD/kiv-batch
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }
