#!/bin/sh
# Builds the solver of a case into the case's own directory.
#
#   scripts/build-case.sh CASE_DIR
#   CXXFLAGS='-O2 -g' scripts/build-case.sh CASE_DIR
#
# The units listed in CASE_DIR/FLUXMARE.mak are compiled from src/solver into
# an object cache kept per set of compile options (compiler, CXXFLAGS,
# LDFLAGS): build/case-objects/<key>/, or $FM_CASE_CACHE/<key>/. Every case
# built with the same options reuses those objects; dependency files make an
# edited header recompile exactly the units that include it. Builds of one
# option set take turns on a lock of its cache, builds of different sets run
# side by side, and the program is linked under a temporary name and moved
# into place, so several cases can be built at once and a case's
# FLUXMARE_3D is never half written. Prints the program's path.
#
# Environment: CXX (default g++), CXXFLAGS (default -O3 -flto=auto -march=native -fopenmp
# -fno-math-errno: the pair loops in this machine's vector lanes, on all cores),
# LDFLAGS, JOBS (parallel compiles, default: all cores), FM_CASE_CACHE.
# FM_MPI=1 builds the MPI solver (CXX default mpicxx, -DFM_MPI added to
# CXXFLAGS), run as mpirun -np N ./FLUXMARE_3D in the case directory.
set -e
me=build-case.sh
fail() {
  echo "$me: $*" >&2
  exit 1
}
[ $# -eq 1 ] && [ "$1" != "--help" ] && [ "$1" != "-h" ] || {
  sed -n '2,/^set -e/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//' >&2
  [ $# -eq 1 ] && exit 0
  exit 1
}
root=$(cd "$(dirname "$0")/.." && pwd)
[ -d "$1" ] || fail "$1: no such case directory"
case_dir=$(cd "$1" && pwd)
mak="$case_dir/FLUXMARE.mak"
[ -f "$mak" ] || fail "$mak: no build file here (run FLUXMAREgen_3D in the case directory first)"
head -n 1 "$mak" | grep -q '^FC=' ||
  fail "$mak: line 1: expected a make build file (\"FC=...\"), found \"$(head -n 1 "$mak")\" (answer 1 or 2 to the generator's last question)"
grep -q '^objects=' "$mak" || fail "$mak: expected the line \"objects=...\" listing the solver's units"
case "$root$case_dir" in
  *" "*) fail "$case_dir: make cannot build in a path with blanks" ;;
esac
command -v flock >/dev/null 2>&1 || fail "flock is missing (Debian: apt-get install util-linux)"

case "${FM_MPI:-0}" in
  0 | "") mpi=0 ;;
  1) mpi=1 ;;
  *) fail "FM_MPI=$FM_MPI: expected 0 or 1" ;;
esac
if [ $mpi = 1 ]; then
  CXX=${CXX:-mpicxx}
  command -v "$CXX" >/dev/null 2>&1 ||
    fail "$CXX: no MPI compiler (Debian: apt-get install libopenmpi-dev openmpi-bin)"
else
  CXX=${CXX:-g++}
fi
CXXFLAGS=${CXXFLAGS:--O3 -flto=auto -march=native -fopenmp -fno-math-errno}
if [ $mpi = 1 ]; then
  case " $CXXFLAGS " in
    *" -DFM_MPI "*) ;;
    *) CXXFLAGS="$CXXFLAGS -DFM_MPI" ;;
  esac
fi
LDFLAGS=${LDFLAGS:-}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
compiler=$("$CXX" --version 2>/dev/null | head -n 1) || fail "$CXX: the compiler does not run"
key=$(printf '%s\n%s\n%s\n%s\n' "$CXX" "$compiler" "$CXXFLAGS" "$LDFLAGS" | cksum | cut -d ' ' -f 1)
cache=${FM_CASE_CACHE:-$root/build/case-objects}/$key
mkdir -p "$cache"
printf 'CXX=%s\ncompiler=%s\nCXXFLAGS=%s\nLDFLAGS=%s\n' "$CXX" "$compiler" "$CXXFLAGS" "$LDFLAGS" > "$cache/.options.$$"
mv -f "$cache/.options.$$" "$cache/options"

# The case's stamp changes date only when its option set changes.
stamp="$case_dir/.FLUXMARE_3D.options"
if [ "$(cat "$stamp" 2>/dev/null)" != "$key" ]; then
  echo "$key" > "$stamp.$$"
  mv -f "$stamp.$$" "$stamp"
fi
flock "$cache/.lock" make -s --no-print-directory -f "$root/scripts/case.mk" -j "$JOBS" \
  CASE="$case_dir" SRC="$root/src/solver" OBJ="$cache" STAMP="$stamp" \
  CXX="$CXX" CXXFLAGS="$CXXFLAGS" LDFLAGS="$LDFLAGS" ||
  fail "building the solver of $case_dir failed (the compiler's messages are above)"
echo "$case_dir/FLUXMARE_3D"
