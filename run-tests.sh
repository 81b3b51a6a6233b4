#!/bin/sh
# Builds everything and runs every test, then the sanitizer build's tests:
# every example under the sanitizers and a few seconds of each fuzz target
# (labels sanitize and fuzz; FM_NO_SANITIZE=1 skips them).
set -e
cd "$(dirname "$0")"
sh scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
(cd build && ctest --output-on-failure -j "$jobs" "$@")
if [ -z "${FM_NO_SANITIZE:-}" ]; then
  sh scripts/build-sanitize.sh
  cd build-sanitize && ctest --output-on-failure -j "$jobs" -L 'sanitize|fuzz' "$@"
fi
