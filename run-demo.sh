#!/bin/sh
# The dam break of Martin & Moyce (1952): a water column 0.2 m wide and
# 0.4 m high collapses in a tank 0.8 m long, and the surge runs to the far
# wall. Builds the programs, generates the case in a fresh run directory,
# builds its solver from its FLUXMARE.mak, runs it with the ParaView series
# and gauges switched on in the case's SETTINGS, plots the surge front
# against the measurements and draws two snapshots, and says where
# everything is.
set -e
cd "$(dirname "$0")"
root=$(pwd)
echo "== building the programs (log in build.log)"
sh scripts/build.sh FLUXMAREgen_3D FLUXMARE_3D FLUXMAREpost > build.log 2>&1 || { tail -n 40 build.log; exit 1; }

run="$root/runs/dambreak-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$run"
cd "$run"
echo "== generating the case in $run"
"$root/build/FLUXMAREgen_3D" < "$root/examples/dambreak_martin_moyce.answers" > generator.log
tail -n 3 generator.log
# The added outputs: VTK pieces and collections, and gauges every 5 ms
# (surface elevation on three vertical lines, pressure at the foot of the
# far wall, the surge front and the energies).
cat > SETTINGS <<'EOF'
vtk_output = true
gauge_interval = 0.005
gauge_elevation = 0.1 0.05; 0.4 0.05; 0.7 0.05
gauge_pressure = 0.78 0.05 0.03
EOF

echo "== building the case's solver from FLUXMARE.mak (log in $run/build.log)"
sh "$root/scripts/build-case.sh" "$run" > build.log 2>&1 || { tail -n 40 build.log; exit 1; }

echo "== running the solver, 0.4 s of flow (console in $run/solver.log)"
threads=""
if ./FLUXMARE_3D --help 2>/dev/null | grep -q -- '--threads'; then
  threads="--threads $(nproc 2>/dev/null || echo 2)"
fi
start=$(date +%s)
# shellcheck disable=SC2086
./FLUXMARE_3D $threads > solver.log
echo "   $(grep -c '^PART_' solver.log) snapshots in $(($(date +%s) - start)) s"

echo "== the surge front (largest x of the water; the far wall stands at x = 0.79 m)"
awk -F, 'NR > 1 && (NR - 2) % 8 == 0 { printf "   t = %5.3f s   front x = %5.3f m\n", $1, $3 }' GAUGES.csv

echo "== plots and pictures"
"$root/build/FLUXMAREpost" plot --csv GAUGES.csv --martin-moyce > plot.log
"$root/build/FLUXMAREpost" image --snapshot PART_0008 > /dev/null
"$root/build/FLUXMAREpost" image --snapshot EPART > /dev/null
"$root/build/FLUXMAREpost" splash > /dev/null

echo
echo "Results in $run:"
echo "  PART.pvd, DETPART.pvd   ParaView series (File > Open, then Apply and Play):"
echo "                          paraview $run/PART.pvd"
echo "  FRONT_martin_moyce.png  the surge front against Martin & Moyce (1952)"
echo "  PART_0008.png           side view at t = 0.16 s, coloured by speed (EPART.png: the end)"
echo "  GAUGES.csv              gauges every 5 ms; GAUGES_*.png their plots"
echo "  PART_nnnn, EPART        the snapshots (read by splash with the labels in 'columns')"
