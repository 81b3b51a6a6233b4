#!/bin/sh
# Installs what the build needs when it is missing (Debian: apt-get).
set -e
need=""
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v g++ >/dev/null 2>&1 || need="$need g++"
command -v make >/dev/null 2>&1 || need="$need make"
[ -f /usr/include/gtest/gtest.h ] || need="$need libgtest-dev"
[ -f /usr/include/benchmark/benchmark.h ] || need="$need libbenchmark-dev"
# Plots, and VTK's own reader for the tests of the ParaView series.
command -v gnuplot >/dev/null 2>&1 || need="$need gnuplot-nox"
/usr/bin/python3 -c 'import vtkmodules.vtkIOXML' >/dev/null 2>&1 || need="$need python3-vtk9"
if [ -n "$need" ]; then
  echo "installing:$need"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1 && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $need
fi
# clang and its sanitizer/fuzzer runtime for build-sanitize (optional: the
# fuzz targets are skipped with a note when they cannot be installed)
if ! command -v clang++ >/dev/null 2>&1 ||
   ! ls "$(clang++ -print-resource-dir 2>/dev/null)"/lib/linux/libclang_rt.fuzzer-*.a >/dev/null 2>&1; then
  echo "installing: clang libclang-rt-dev"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1 && SUDO=sudo
  { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq clang libclang-rt-dev; } ||
    echo "ensure-tools.sh: clang could not be installed; the fuzz targets will be skipped"
fi
