#!/bin/sh
# Particle-steps per second of whole solver runs on the 88k-particle dam
# break (repulsive-force walls, laminar + SPS viscosity, quadratic kernel,
# predictor-corrector), side by side: a reference solver (e.g. one built
# from an earlier commit) and this tree's solver on 1, 2, 8 and 15 threads,
# each run REPS times in turn (A B A B ...), the best of each kept.
#
# Usage: solver_speed.sh <generator> <solver> [reference-solver] [reps] [steps] [threads]
#   threads: the thread counts to run, default "1 2 8 15" (1 is always run)
#   e.g. git worktree add /tmp/base e7e4a22 && cmake -S /tmp/base -B /tmp/base/build && \
#        cmake --build /tmp/base/build --target FLUXMARE_3D
#        bench/solver_speed.sh build/FLUXMAREgen_3D build/FLUXMARE_3D /tmp/base/build/FLUXMARE_3D 3
# A step is one predictor-corrector step (two sweeps) of the fixed step
# 5e-5 s; the rate counts every particle of the case, walls included, and
# the whole run (loading and output too). This tree's solver runs with
# --timings, which adds the rate of the time loop alone, the interacting
# pairs of the case and the time per pair (whole run and sweep alone).
# Each run also records the share of the time its processors wanted to run
# that the hypervisor gave to other machines (steal, /proc/stat): a large
# share makes any figure of that run, and most of all the speed-up on many
# threads, low.
# After the runs, machine_ceiling.cpp (built here with ${CXX:-g++}) gives
# the machine's own speed-up at the same thread counts for work that needs
# nothing from other threads (compute in L1, and a memory stream): the
# ceiling to set the solver's speed-up against.
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_case.sh"
bench_programs "$@"
reps=${4:-3}
steps=${5:-21}
counts=1
for t in ${6:-1 2 8 15}; do [ "$t" = 1 ] || counts="$counts $t"; done
# steps - 1/2 fixed steps of 5e-5 s: exactly `steps` steps (a step starts while time < tmax)
bench_case fm-speed "$(echo "($steps - 0.5) * 0.00005" | bc -l)"

# Ticks of the processors this script may use (/proc/stat): working, stolen
# by the hypervisor (a virtual machine's processor waiting for a real one),
# idle.
allowed=$(awk '/^Cpus_allowed_list:/ { print $2 }' /proc/self/status 2>/dev/null)
ticks() {
  [ -r /proc/stat ] || { echo "0 0 0"; return; }
  awk -v list="$allowed" 'BEGIN { n = split(list, r, ","); for (k = 1; k <= n; ++k) {
      m = split(r[k], ab, "-"); for (c = ab[1]; c <= (m > 1 ? ab[2] : ab[1]); ++c) ok["cpu" c] = 1 } }
    $1 ~ /^cpu[0-9]/ && (list == "" || ($1 in ok)) { w += $2 + $3 + $4 + $7 + $8; s += $9; i += $5 + $6 }
    END { print w + 0, s + 0, i + 0 }' /proc/stat
}

# run <label> <exe> [args]: prints label, steps and seconds of one run, then
# (with --timings) the time loop's and the sweep's seconds, sweeps and pairs,
# and last the share of the time the processors wanted to run (working or
# stolen) that the host took during the run
run() {
  label=$1; exe=$2; shift 2
  rm -rf "$work/run"; cp -r "$work/case" "$work/run"
  k0=$(ticks)
  t0=$(date +%s.%N)
  (cd "$work/run" && "$exe" "$@" > console.log 2>&1)
  t1=$(date +%s.%N)
  k1=$(ticks)
  timing=$(awk '$1 == "time" && $2 == "loop" { l = $3 } $1 == "pair" && $2 == "sweep" { w = $3 }
               / sweeps; / { n = $1; p = $3 } END { if (l != "") print l, w, n, p; else print "- - - -" }' \
           "$work/run/console.log")
  steal=$(echo "$k0 $k1" | awk '{ d = ($4 - $1) + ($5 - $2); printf "%.1f%%", (d > 0 ? 100 * ($5 - $2) / d : 0) }')
  # the waits the run chose (the heading of --timings)
  waits=$(sed -n 's/.* threads, waits \([a-z ,]*\).*/\1/p' "$work/run/console.log" | sed 's/ *$//; s/[ ,]\{1,\}/_/g')
  echo "$label $steps $(echo "$t1 - $t0" | bc -l) $timing $steal ${waits:--}"
}

results=$work/results
: > "$results"
for r in $(seq 1 "$reps"); do
  [ -n "$ref" ] && run reference "$ref" >> "$results"
  for t in $counts; do run "threads=$t" "$new" --threads $t --timings >> "$results"; done
done
# the machine's ceiling at the same counts, after the runs
ceiling=$work/ceiling.txt
: > "$ceiling"
if [ "$counts" != 1 ] && ${CXX:-g++} -O2 -march=native -fopenmp -o "$work/machine_ceiling" \
     "$here/machine_ceiling.cpp" 2> "$work/ceiling.log"; then
  # shellcheck disable=SC2086
  "$work/machine_ceiling" ${counts#1 } > "$ceiling"
fi
echo "case: $np particles, $steps steps; best of $reps runs; particle-steps per second (whole run)"
best() { grep "^$1 " "$results" | awk -v np="$np" '{r = np * $2 / $3; if (r > b) b = r} END {printf "%.0f", b}'; }
# best time-loop seconds, sweep seconds, sweeps and pairs of a label (the run of the shortest loop)
loop_best() { grep "^$1 " "$results" | awk '$4 != "-" && (b == "" || $4 < b) { b = $4; l = $4 " " $5 " " $6 " " $7 } END { print l }'; }
base=0
[ -n "$ref" ] && base=$(best reference) && echo "reference            $base"
one=$(best threads=1)
for t in $counts; do
  b=$(best threads=$t)
  ceil=$(awk -v t="$t" '$2 == t { c[$1] = $5 } END { if ("compute" in c) print c["compute"], c["stream"] }' "$ceiling")
  awk -v t="$t" -v b="$b" -v one="$one" -v base="$base" -v np="$np" -v lb="$(loop_best threads=$t)" -v ceil="$ceil" 'BEGIN {
    printf "this tree, %2d thr   %8d   %5.2f x one thread", t, b, b / one
    if (base > 0) printf "   %6.2f x the reference", b / base
    split(lb, f, " ")
    if (f[4] > 0) {
      pairs_per_step = 2 * f[4]           # two sweeps per step
      printf "   loop %8.0f p-steps/s, %6.2f ns/pair (sweep %6.2f)", np * (f[3] / 2) / f[1],
             1e9 * f[1] / (f[3] * f[4]), 1e9 * f[2] / (f[3] * f[4])
    }
    if (ceil != "") { split(ceil, c, " "); printf "   machine ceiling %5.2f x (compute), %5.2f x (stream)", c[1], c[2] }
    printf "\n" }'
done
pairs=$(loop_best threads=1 | awk '{print $4}')
if [ -n "$pairs" ] && [ "$base" != 0 ]; then
  awk -v np="$np" -v base="$base" -v p="$pairs" 'BEGIN {
    printf "reference: %.1f ns per interacting pair (whole run; %d pairs per sweep, 2 sweeps per step)\n", 1e9 * np / (base * 2 * p), p }'
fi
echo "runs: label, steps, seconds, loop s, sweep s, sweeps, pairs, steal (share of the processors' wanted time the host took), waits"
cat "$results" | sed 's/^/  run: /'
if [ -s "$ceiling" ]; then sed "s/^/  ceiling: /" "$ceiling"; fi
