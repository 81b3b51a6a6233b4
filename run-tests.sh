#!/bin/sh
# Builds everything and runs every test.
set -e
cd "$(dirname "$0")"
sh scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
cd build && ctest --output-on-failure -j "$jobs" "$@"
