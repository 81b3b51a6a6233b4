#!/bin/sh
# Builds the suite, generates the bundled dam-break case in a fresh run
# directory, builds that case's solver from its FLUXMARE.mak, runs it and
# shows the result.
set -e
cd "$(dirname "$0")"
root=$(pwd)
echo "== building (log in build.log)"
sh scripts/build.sh > build.log 2>&1 || { tail -n 40 build.log; exit 1; }

run="$root/runs/dambreak-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$run"
cd "$run"
echo "== generating the dam-break case in $run"
"$root/build/FLUXMAREgen_3D" < "$root/examples/dambreak.answers" > generator.log
tail -n 3 generator.log
echo "case files: $(ls | tr '\n' ' ')"

echo "== building the solver from $run/FLUXMARE.mak"
make -s -C "$root/src/solver" -f "$run/FLUXMARE.mak" CXXFLAGS='-O3 -flto' > build.log 2>&1 ||
  { cat build.log; exit 1; }
tail -n 1 build.log
solver="$root/execs/FLUXMARE_3D"

echo "== running the solver (console in $run/solver.log)"
"$solver" > solver.log
tail -n 4 solver.log

echo "== result"
np=$(sed -n 25p INDAT | tr -d ' ')
nb=$(sed -n 26p INDAT | tr -d ' ')
echo "snapshots: $(ls PART_* 2>/dev/null | wc -l) PART_ files, final state in EPART; $np particles, $nb boundary"
echo "surge front (largest x of the water) and water height at the left wall:"
for f in PART_* EPART; do
  [ -f "$f" ] || continue
  t=$(if [ "$f" = EPART ]; then tail -n 1 ESCAL; else sed -n "$(echo "$f" | sed 's/PART_0*//')p" SCAL; fi | awk '{print $2}')
  awk -v nb="$nb" -v f="$f" -v t="$t" 'NR > nb {
      x = substr($0, 1, 16) + 0; z = substr($0, 33, 16) + 0
      if (x > xmax) xmax = x
      if (x < 0.1 && z > zl) zl = z }
    END { printf "  %-10s t = %-10s front x = %.3f m   height at left wall = %.3f m\n", f, t, xmax, zl }' "$f"
done
echo "all files of the run are in $run"
