#!/bin/sh
# Configures and builds everything into build/.
set -e
cd "$(dirname "$0")/.."
sh scripts/ensure-tools.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
