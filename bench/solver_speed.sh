#!/bin/sh
# Particle-steps per second of whole solver runs on the 88k-particle dam
# break (repulsive-force walls, laminar + SPS viscosity, quadratic kernel,
# predictor-corrector), side by side: a reference solver (e.g. one built
# from an earlier commit) and this tree's solver on 1, 2, 8 and 15 threads,
# each run REPS times in turn (A B A B ...), the best of each kept.
#
# Usage: solver_speed.sh <generator> <solver> [reference-solver] [reps] [steps]
#   e.g. git worktree add /tmp/base e7e4a22 && cmake -S /tmp/base -B /tmp/base/build && \
#        cmake --build /tmp/base/build --target FLUXMARE_3D
#        bench/solver_speed.sh build/FLUXMAREgen_3D build/FLUXMARE_3D /tmp/base/build/FLUXMARE_3D 3
# A step is one predictor-corrector step (two sweeps) of the fixed step
# 5e-5 s; the rate counts every particle of the case, walls included, and
# the whole run (loading and output too).
set -e
here=$(cd "$(dirname "$0")" && pwd)
gen=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
new=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
ref=${3:+$(cd "$(dirname "$3")" && pwd)/$(basename "$3")}
reps=${4:-3}
steps=${5:-21}
work=$(mktemp -d "${TMPDIR:-/tmp}/fm-speed.XXXXXX")
trap 'rm -rf "$work"' EXIT
# steps + 1/2 fixed steps of 5e-5 s: exactly `steps` steps
tmax=$(echo "($steps + 0.5) * 0.00005" | bc -l)
sed -e "s/^0.003 1.0 /$tmax 1.0 /" -e "s/^1.0e-4 1 /5.0e-5 0 /" "$here/dambreak_88k.answers" > "$work/answers"
mkdir "$work/case"
(cd "$work/case" && "$gen" < ../answers > gen.log)
np=$(sed -n 25p "$work/case/INDAT")

# run <label> <exe> [args]: prints label, steps and seconds of one run
run() {
  label=$1; exe=$2; shift 2
  rm -rf "$work/run"; cp -r "$work/case" "$work/run"
  t0=$(date +%s.%N)
  (cd "$work/run" && OMP_WAIT_POLICY=passive "$exe" "$@" > console.log 2>&1)
  t1=$(date +%s.%N)
  echo "$label $steps $(echo "$t1 - $t0" | bc -l)"
}

results=$work/results
: > "$results"
for r in $(seq 1 "$reps"); do
  [ -n "$ref" ] && run reference "$ref" >> "$results"
  for t in 1 2 8 15; do run "threads=$t" "$new" --threads $t >> "$results"; done
done
echo "case: $np particles, $steps steps; best of $reps runs; particle-steps per second (whole run)"
best() { grep "^$1 " "$results" | awk -v np="$np" '{r = np * $2 / $3; if (r > b) b = r} END {printf "%.0f", b}'; }
base=0
[ -n "$ref" ] && base=$(best reference) && echo "reference            $base"
one=$(best threads=1)
for t in 1 2 8 15; do
  b=$(best threads=$t)
  awk -v t="$t" -v b="$b" -v one="$one" -v base="$base" 'BEGIN {
    printf "this tree, %2d thr   %8d   %5.2f x one thread", t, b, b / one
    if (base > 0) printf "   %6.2f x the reference", b / base
    printf "\n" }'
done
cat "$results" | sed 's/^/  run: /'
