#!/bin/sh
# Instructions per interacting pair of the interaction sweep, counted by
# callgrind (repeatable on a loaded machine), on the 88k dam break of
# solver_speed.sh run for 3 fixed steps (6 sweeps) on one thread: this
# tree's solver and, if given, a reference solver. The pairs come from this
# tree's --timings. Valgrind does not run AVX-512 code: build the solver for
# AVX2, e.g.
#   cmake -S . -B build-avx2 -DCMAKE_BUILD_TYPE=Release -DFM_PORTABLE=ON -DCMAKE_CXX_FLAGS=-march=haswell
#   cmake --build build-avx2 --target FLUXMARE_3D
#
# Usage: solver_instructions.sh <generator> <solver> [reference-solver]
# About 3 minutes per solver.
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_case.sh"
bench_programs "$@"
command -v valgrind > /dev/null || { echo "$0: needs valgrind (Debian package valgrind)" >&2; exit 1; }
bench_case fm-instr 0.000125

# count <label> <exe> [args]: instructions of the whole run, of the sweep
# (ac_3D, inclusive) and of the step (step_3D, inclusive)
count() {
  label=$1; exe=$2; shift 2
  rm -rf "$work/run"; cp -r "$work/case" "$work/run"
  (cd "$work/run" && OMP_WAIT_POLICY=passive valgrind --tool=callgrind --callgrind-out-file=cg.out "$exe" "$@" \
     > console.log 2> valgrind.log)
  callgrind_annotate --inclusive=yes "$work/run/cg.out" > "$work/run/annotate.txt"
  total=$(awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }' "$work/run/annotate.txt")
  sweep=$(awk '/sol::ac_3D\(\)/ { gsub(",", "", $1); print $1; exit }' "$work/run/annotate.txt")
  step=$(awk '/sol::step_3D\(\)/ { gsub(",", "", $1); print $1; exit }' "$work/run/annotate.txt")
  echo "$label $total $sweep ${step:-0}"
  [ "$label" = new ] && grep " sweeps; " "$work/run/console.log" | awk '{print $1, $3}' > "$work/pairs"
  return 0
}

count new "$new" --threads 1 --timings > "$work/results"
[ -n "$ref" ] && count reference "$ref" >> "$work/results"
read sweeps pairs < "$work/pairs"
echo "case: $np particles, $sweeps sweeps, $pairs interacting pairs per sweep (this tree's count)"
awk -v s="$sweeps" -v p="$pairs" -v np="$np" '{
  printf "%-10s instructions: run %.3g, sweep %.3g = %.0f per pair", $1, $2, $3, $3 / (s * p)
  if ($4 > 0) printf ", the step outside the sweep %.0f per particle-step", ($4 - $3) / (np * s / 2)
  printf "\n" }' "$work/results"
