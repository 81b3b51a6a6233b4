#!/bin/sh
# Configures and builds everything into build/, or only the targets named:
#   sh scripts/build.sh [TARGET...]
set -e
cd "$(dirname "$0")/.."
# (run-tests.sh has run it already)
[ -n "${FM_TOOLS_READY:-}" ] || sh scripts/ensure-tools.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build -j "$jobs" --target "$@"
else
  cmake --build build -j "$jobs"
fi
