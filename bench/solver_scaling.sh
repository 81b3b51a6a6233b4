#!/bin/sh
# Cost per particle-step against the size of the case: the 88k dam break
# (repulsive-force walls, laminar + SPS viscosity, quadratic kernel,
# predictor-corrector) laid at several lattice spacings, from about 20k to
# about 2M particles, each run a fixed number of fixed steps with
# --timings. The cost is the wall time of the time loop (loading and the
# final state left out) per particle and step, and per interacting pair;
# the best of REPS runs (sizes in turn) is kept. The cost should not grow
# with the size: the script prints the largest over the smallest cost and
# says whether it stays within 20 %. (The larger cases have more neighbours
# per particle, fewer of them near the surface and the walls: about 108 at
# 20k, 132 at 2M, so the cost per pair is the measure of the algorithm.)
# The last column is the cost of the steps after the first alone (steady
# steps: the first may pay for caches the loading left cold; the solver
# takes the pages of its tables before the time loop), and the script says
# whether that stays within 20 % too.
#
# Usage: solver_scaling.sh <build dir> [threads] [reps] [spacings...]
#   default: 1 thread, 3 reps, spacings 0.0165 0.01 0.0064 0.0045 0.00355 (m)
#   e.g. bench/solver_scaling.sh build 8 3
# A step is one predictor-corrector step (two sweeps) of a fixed step
# proportional to the spacing (5e-5 s at 1 cm); each run does about 2
# million particle-steps (at least 3 steps). Disk: about 1 GB at 2M
# particles; memory about 300 bytes per particle.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 <build dir> [threads] [reps] [spacings...]}" && pwd)
threads=${2:-1}
reps=${3:-3}
[ $# -ge 3 ] && shift 3 || shift $#
spacings=${*:-0.0165 0.01 0.0064 0.0045 0.00355}
gen=$build/FLUXMAREgen_3D
sol=$build/FLUXMARE_3D
work=$(mktemp -d "${TMPDIR:-/tmp}/fm-scaling.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Cases: about 88370 (0.01/s)^3 particles at spacing s.
for s in $spacings; do
  est=$(awk -v s="$s" 'BEGIN { printf "%d", 88370 * (0.01 / s) ^ 3 }')
  steps=$(awk -v n="$est" 'BEGIN { k = int(2.0e6 / n + 0.5); if (k < 3) k = 3; print k }')
  dt=$(awk -v s="$s" 'BEGIN { printf "%.4e", 5.0e-5 * s / 0.01 }')
  tmax=$(awk -v k="$steps" -v dt="$dt" 'BEGIN { printf "%.6e", (k - 0.5) * dt }')
  d=$work/s$s
  mkdir -p "$d"
  sed -e "s/^0.01 0.01 0.01 /$s $s $s /" -e "s/^0.003 1.0 /$tmax 1.0 /" -e "s/^1.0e-4 1 /$dt 0 /" \
      "$here/dambreak_88k.answers" > "$d/answers"
  cap=$(awk -v n="$est" 'BEGIN { printf "%d", 1.5 * n + 300000 }')
  (cd "$d" && "$gen" --max-particles "$cap" < answers > gen.log)
  echo "$s $steps" > "$d/steps"
done

results=$work/results
: > "$results"
for r in $(seq 1 "$reps"); do
  for s in $spacings; do
    d=$work/s$s
    rm -rf "$d/previous_run"
    (cd "$d" && "$sol" --threads "$threads" --timings > console.log 2>&1)
    np=$(sed -n 25p "$d/INDAT")
    awk -v s="$s" -v np="$np" '
      /Wall time of the time loop/ { steps = $9; sub(/\(/, "", steps) }
      $1 == "pair" && $2 == "sweep" { sweep = $3 }
      $1 == "time" && $2 == "loop" { loop = $3 }
      / sweeps; / { sweeps = $1; pairs = $3 }
      /the first step took/ { later = $(NF - 3) }
      END { printf "%s %d %d %.6f %.6f %d %d %.1f\n", s, np, steps, loop, sweep, sweeps, pairs, later }' \
      "$d/console.log" >> "$results"
  done
done

echo "dam break at several spacings, $threads thread(s), best of $reps runs; time loop only"
printf "%9s %9s %6s %10s %10s %10s %9s %9s %11s %11s\n" spacing particles steps "ns/p-step" "sweep" "rest" "ns/pair" \
  "neighb." "p-steps/s" "later steps"
awk '
  { k = $1; t = $4 / ($2 * $3)
    if (!(k in best) || t < best[k]) { best[k] = t; line[k] = $0 }
    order[k] = NR }
  END {
    n = 0
    for (k in order) keys[++n] = k
    # largest spacing (smallest case) first
    for (a = 1; a <= n; ++a) for (b = a + 1; b <= n; ++b) if (keys[b] + 0 > keys[a] + 0) { x = keys[a]; keys[a] = keys[b]; keys[b] = x }
    lo = 0; hi = 0
    for (a = 1; a <= n; ++a) {
      split(line[keys[a]], f, " ")
      np = f[2]; st = f[3]; loop = f[4]; sw = f[5]; sweeps = f[6]; pairs = f[7]; later = f[8]
      c = 1e9 * loop / (np * st); cs = 1e9 * sw / (np * st)
      printf "%9s %9d %6d %10.1f %10.1f %10.1f %9.2f %9.1f %11.0f %11.1f\n", keys[a], np, st, c, cs, c - cs,
             1e9 * loop / (sweeps * pairs), 2 * pairs / np, np * st / loop, later
      if (lo == 0 || c < lo) lo = c
      if (c > hi) hi = c
      if (llo == 0 || later < llo) llo = later
      if (later > lhi) lhi = later
      cp = 1e9 * loop / (sweeps * pairs)
      if (plo == 0 || cp < plo) plo = cp
      if (cp > phi) phi = cp
    }
    printf "largest / smallest cost per particle-step: %.3f (%s 1.20)\n", hi / lo, hi / lo <= 1.2 ? "within" : "NOT within"
    if (llo > 0)
      printf "the same over the steps after the first (steady steps): %.3f (%s 1.20)\n", lhi / llo,
             lhi / llo <= 1.2 ? "within" : "NOT within"
    printf "largest / smallest cost per interacting pair: %.3f (%s 1.20)\n", phi / plo, phi / plo <= 1.2 ? "within" : "NOT within"
  }' "$results"
sed 's/^/  run: /' "$results"
