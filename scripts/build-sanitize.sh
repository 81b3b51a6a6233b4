#!/bin/sh
# Configures and builds the instrumented build in build-sanitize/: clang++
# with AddressSanitizer, UndefinedBehaviorSanitizer and the libFuzzer
# targets when clang and its fuzzer runtime are installed, otherwise g++
# with the sanitizers only (the fuzz targets are then skipped, with a note).
set -e
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
dir=build-sanitize
probe=$(mktemp -d)
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$probe/p.cpp"
if command -v clang++ >/dev/null 2>&1 &&
   clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  cxx=$(command -v clang++) fuzz=ON
else
  echo "build-sanitize.sh: clang++ with its libFuzzer runtime is not installed: fuzz targets skipped, sanitizers built with g++"
  cxx=$(command -v g++) fuzz=OFF
fi
rm -rf "$probe"
# a build directory configured with another compiler cannot be reused
if [ -f $dir/CMakeCache.txt ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=$cxx\$" $dir/CMakeCache.txt; then
  rm -rf $dir
fi
cmake -S . -B $dir -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" -DFM_SANITIZE=ON -DFM_FUZZ=$fuzz >/dev/null
cmake --build $dir -j "$jobs"
