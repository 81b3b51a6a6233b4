#!/bin/sh
# Dam breaks of about two million particles beyond the default capacities,
# under the repulsive-force walls and under dynamic boundary particles:
# each is generated with --max-particles, loaded by the solver from the
# capacity the case records in SETTINGS, and stepped a few steps. Prints the
# generator's time and peak memory, the solver's tables and peak memory per
# particle, its loading time and particle-steps per second of the loop.
#
#   bench/large_dambreak.sh <build dir> [work dir]
#
# The build dir holds FLUXMAREgen_3D, FLUXMARE_3D and (validation/) the
# dynamic-boundary solver FLUXMARE_3D_dbc. About 3 GB of disk
# and 2 GB of memory; a few minutes per case on one core.
set -e
build=$(cd "${1:?usage: $0 <build dir> [work dir]}" && pwd)
work=${2:-$build/bench-large}
src=$(cd "$(dirname "$0")/.." && pwd)
gen=$build/FLUXMAREgen_3D
dbc=$build/validation/FLUXMARE_3D_dbc
mkdir -p "$work"

# timed FILE CMD...: runs CMD, FILE then holds its seconds and peak memory
# in kB (GNU time; 0 for the memory without it).
timed() {
    out=$1; shift
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f "%e %M" -o "$out" "$@"
    else
        t0=$(date +%s.%N); "$@"; t1=$(date +%s.%N)
        awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a, 0 }' > "$out"
    fi
}

run_case() {  # name answers spacing solver
    d=$work/$1
    rm -rf "$d" && mkdir -p "$d" && cd "$d"
    # Spacing, a short run and a small first time step.
    sed -e "s/^0.02 0.02 0.02 /$3 $3 $3 /" -e "s/^0.15 0.03 /0.00006 0.03 /" \
        -e "s/^1.0e-4 1 /2.0e-5 1 /" "$src/examples/$2" > answers
    timed gen.time "$gen" --max-particles 3000000 < answers > gen.out
    timed sol.time "$4" > sol.out
    np=$(sed -n 25p INDAT)
    nb=$(sed -n 26p INDAT)
    steps=$(grep "In poute_3D, itime = " sol.out | tail -1 | awk '{print $NF}')
    loop=$(grep "bdr_t2 - bdr_t1" sol.out | awk '{print $NF}')
    total=$(awk '{print $1}' sol.time)
    echo "$1: np = $np, nb = $nb"
    echo "  generator: $(awk '{print $1}' gen.time) s, peak $(awk '{printf "%.0f", $2/1024}' gen.time) MB"
    echo "  solver: $(grep 'Tables sized' sol.out | sed 's/^ *//')"
    echo "  solver: $(grep 'Peak memory' sol.out | sed 's/^ *//')"
    echo "  solver: $steps steps in $loop s of loop, $total s in all (loading and final state included)"
    awk -v n="$np" -v s="$steps" -v t="$loop" 'BEGIN { printf "  particle-steps per second: %.3g\n", n * s / t }'
    rm -f IPART EPART PART_* DETPART_*
}

run_case repulsive_walls dambreak.answers 0.0031 "$build/FLUXMARE_3D"
run_case dynamic_boundaries dynamic_boundary.answers 0.0032 "$dbc"
