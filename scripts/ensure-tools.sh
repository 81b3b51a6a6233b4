#!/bin/sh
# Installs what the build needs when it is missing (Debian: apt-get).
set -e
need=""
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v g++ >/dev/null 2>&1 || need="$need g++"
command -v make >/dev/null 2>&1 || need="$need make"
[ -f /usr/include/gtest/gtest.h ] || need="$need libgtest-dev"
[ -f /usr/include/benchmark/benchmark.h ] || need="$need libbenchmark-dev"
if [ -n "$need" ]; then
  echo "installing:$need"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1 && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $need
fi
# gnuplot for FLUXMAREpost's plots, and Debian's python3-vtk9 (VTK's own
# reader) for the tests of the ParaView series (optional: those tests are
# skipped with a note when they cannot be installed)
opt=""
command -v gnuplot >/dev/null 2>&1 || opt="$opt gnuplot-nox"
/usr/bin/python3 -c 'import vtkmodules.vtkIOXML' >/dev/null 2>&1 || opt="$opt python3-vtk9"
if [ -n "$opt" ]; then
  echo "installing:$opt"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1 && SUDO=sudo
  { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $opt; } ||
    echo "ensure-tools.sh:$opt could not be installed; plots and the tests that read the VTK series are skipped"
fi
# Open MPI for the MPI solver FLUXMARE_3D_mpi and its tests (optional: without
# it the MPI solver is not built and its tests are skipped with a note)
if ! command -v mpicxx >/dev/null 2>&1 || ! command -v mpirun >/dev/null 2>&1; then
  echo "installing: libopenmpi-dev openmpi-bin"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1 && SUDO=sudo
  { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq libopenmpi-dev openmpi-bin; } ||
    echo "ensure-tools.sh: Open MPI could not be installed; FLUXMARE_3D_mpi and its tests are skipped"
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
