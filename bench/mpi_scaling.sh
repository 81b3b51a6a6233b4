#!/bin/sh
# Scaling of the MPI solver on this machine.
#
#   bench/mpi_scaling.sh <build dir> [work dir]
#
# Strong scaling: one dam break of about 1.1 million particles (repulsive
# walls, laminar + SPS viscosity, quadratic kernel, predictor-corrector,
# fixed step) run for STEPS steps as ranks x threads = 1x15, 3x5, 5x3, 15x1
# (CONFIGS), REPS times in turn, the fastest of each kept.
# Weak scaling: a flume of still water whose length grows with the rank
# count, about PER_RANK particles per rank, on 1, 2, 4, 8 and 15 ranks of
# one thread (WEAK_RANKS).
# Each run uses --mpi-stats; the tables give the step loop's time
# (particle-steps per second), the share of it spent in MPI calls (mean
# over ranks, and the largest rank's) and the bytes each rank sends per
# step: ghosts of the slab borders (both stages) and migrations.
#
# Environment: STEPS (10), REPS (2), CONFIGS ("1x15 3x5 5x3 15x1"),
# SPACING (0.0045 m: the strong case's lattice), PER_RANK (100000),
# WEAK_RANKS ("1 2 4 8 15"), MPIRUN (mpirun), MPIRUN_FLAGS (shared memory,
# no binding), KEEP (1 keeps the cases). Needs about 6 GB of memory for
# 15 ranks of the strong case (every rank holds the tables of the whole
# case) and 1 GB of disk.
set -e
build=$(cd "${1:?usage: $0 <build dir> [work dir]}" && pwd)
work=${2:-$build/bench-mpi}
src=$(cd "$(dirname "$0")/.." && pwd)
gen=$build/FLUXMAREgen_3D
sol=$build/FLUXMARE_3D_mpi
[ -x "$sol" ] || { echo "$0: $sol is missing (configure with Open MPI present)" >&2; exit 1; }
STEPS=${STEPS:-10}
REPS=${REPS:-2}
CONFIGS=${CONFIGS:-1x15 3x5 5x3 15x1}
SPACING=${SPACING:-0.0045}
PER_RANK=${PER_RANK:-100000}
WEAK_RANKS=${WEAK_RANKS:-1 2 4 8 15}
MPIRUN=${MPIRUN:-mpirun}
MPIRUN_FLAGS=${MPIRUN_FLAGS:---allow-run-as-root --oversubscribe --bind-to none --mca btl self,vader --mca pml ob1 --mca mpi_yield_when_idle 1}
DT=5.0e-5
mkdir -p "$work"
results=$work/results.md
: > "$results"
say() { echo "$*" | tee -a "$results"; }

# make_case DIR ANSWERS-FILTER: generates a case from the 88k dam break's
# answers with a fixed step and a run of exactly STEPS steps.
make_case() {
    rm -rf "$1" && mkdir -p "$1"
    tmax=$(awk -v s="$STEPS" -v dt="$DT" 'BEGIN { printf "%.8f", (s + 0.5) * dt }')
    sed -e "s/^0.003 1.0 /$tmax 1.0 /" -e "s/^1.0e-4 1 /$DT 0 /" "$src/bench/dambreak_88k.answers" |
        sed "$2" > "$1/answers"
    (cd "$1" && "$gen" --max-particles 3000000 < answers > gen.log)
}

# run DIR RANKS THREADS: one run; prints "np loop_seconds comm_mean comm_max
# bytes_mean bytes_max halo_particles_mean rank0_peak_MB" from its console
# and MPI_STATS.
run() {
    d=$1.run
    rm -rf "$d" && mkdir "$d"
    for f in "$1"/*; do ln -s "$f" "$d/"; done
    rm -f "$d/answers" "$d/gen.log"
    (cd "$d" && OMP_NUM_THREADS=$3 OMP_WAIT_POLICY=passive $MPIRUN $MPIRUN_FLAGS -x OMP_NUM_THREADS -x OMP_WAIT_POLICY \
        -np "$2" "$sol" --threads "$3" --mpi-stats > console.log 2> errors.log) ||
        { echo "$0: the run of $d on $2 x $3 failed:" >&2; cat "$d/errors.log" >&2; exit 1; }
    mem=$(grep "Peak memory" "$d/console.log" | awk '{print $3}')
    np=$(sed -n 25p "$1/INDAT")
    # the loop's wall time: the slowest rank's (the console's figure is CPU time)
    awk -v np="$np" -v mem="${mem:-0}" '
        NR == 1 { for (c = 1; c <= NF; ++c) col[$c] = c; next }
        /^#/ { next }
        { n++; comm = $col["comm_seconds"] / $col["wall_seconds"]; cs += comm; if (comm > cm) cm = comm
          b = $col["halo_bytes_sent_per_step"] + $col["migrate_bytes_per_step"]; bs += b; if (b > bm) bm = b
          hs += $col["halo_sent_particles_per_step"]; if ($col["wall_seconds"] > loop) loop = $col["wall_seconds"] }
        END { printf "%d %.3f %.3f %.3f %.0f %.0f %.0f %.0f\n", np, loop, cs / n, cm, bs / n, bm, hs / n, mem }' "$d/MPI_STATS"
    rm -rf "$d"
}

# best_of LABEL DIR RANKS THREADS: REPS runs, the fastest loop kept
table_row() {
    echo "$1" | awk -v steps="$STEPS" -v r="$2" -v t="$3" -v base="$4" '{
        rate = $1 * steps / $2
        printf "| %d x %d | %d | %.2f | %.3g | %s | %.1f %% | %.1f %% | %.0f | %.0f | %.0f | %.0f |\n",
            r, t, $1, $2, rate, (base > 0 ? sprintf("%.2f", rate / base) : "1.00"), 100 * $3, 100 * $4, $7, $5 / 1024, $6 / 1024, $8 }'
}
header="| ranks x threads | particles | loop (s) | particle-steps/s | speed-up | MPI time (mean) | MPI time (max rank) | ghosts sent per rank per step | kB sent per rank per step (mean) | kB (max) | rank 0 peak memory (MB) |
|---|---|---|---|---|---|---|---|---|---|---|"

say "# MPI scaling, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d ' ' -f 1-3 /proc/loadavg)"
say ""
say "Strong scaling: dam break at lattice spacing $SPACING m, $STEPS fixed steps of $DT s, best of $REPS"
make_case "$work/strong" "s/^0.01 0.01 0.01 /$SPACING $SPACING $SPACING /"
say "($(sed -n 25p "$work/strong/INDAT") particles, $(sed -n 26p "$work/strong/INDAT") of them walls)"
say ""
say "$header"
base=0
for c in $CONFIGS; do
    r=${c%x*}
    t=${c#*x}
    best=""
    for k in $(seq 1 "$REPS"); do
        row=$(run "$work/strong" "$r" "$t")
        echo "  run $k, $r x $t: $row" >&2
        if [ -z "$best" ] || [ "$(echo "$row $best" | awk '{print ($2 < $10)}')" = 1 ]; then best=$row; fi
    done
    line=$(table_row "$best" "$r" "$t" "$base")
    [ "$base" = 0 ] && base=$(echo "$best" | awk -v steps="$STEPS" '{print $1 * steps / $2}')
    say "$line"
done
[ "${KEEP:-0}" = 1 ] || rm -rf "$work/strong"

say ""
say "Weak scaling: still water 0.45 m deep in a flume 0.3 m wide whose length grows with the ranks,"
say "about $PER_RANK particles per rank, one thread per rank, $STEPS fixed steps, best of $REPS"
say ""
say "$header"
base=0
# Length of the flume per rank for PER_RANK particles at 1 cm (water 0.45 x 0.28 m in section).
per_rank_length=$(awk -v n="$PER_RANK" 'BEGIN { print n * 0.000001 / (0.45 * 0.28) }')
for r in $WEAK_RANKS; do
    L=$(awk -v l="$per_rank_length" -v r="$r" 'BEGIN { printf "%.3f", l * r + 0.02 }')
    X=$(awk -v l="$L" 'BEGIN { printf "%.3f", l - 0.01 }')
    make_case "$work/weak$r" "s/^1.0 0.3 0.5 /$L 0.3 0.5 /;s/^0.01 0.56 /0.01 $X /"
    best=""
    for k in $(seq 1 "$REPS"); do
        row=$(run "$work/weak$r" "$r" 1)
        echo "  run $k, $r x 1: $row" >&2
        if [ -z "$best" ] || [ "$(echo "$row $best" | awk '{print ($2 < $10)}')" = 1 ]; then best=$row; fi
    done
    # weak scaling: efficiency = rate per rank against one rank's
    line=$(echo "$best" | awk -v steps="$STEPS" -v r="$r" -v base="$base" '{
        rate = $1 * steps / $2
        printf "| %d x 1 | %d | %.2f | %.3g | %s | %.1f %% | %.1f %% | %.0f | %.0f | %.0f | %.0f |\n",
            r, $1, $2, rate, (base > 0 ? sprintf("%.2f (efficiency %.0f %%)", rate / base, 100 * rate / base / r) : "1.00"),
            100 * $3, 100 * $4, $7, $5 / 1024, $6 / 1024, $8 }')
    [ "$base" = 0 ] && base=$(echo "$best" | awk -v steps="$STEPS" '{print $1 * steps / $2}')
    say "$line"
    [ "${KEEP:-0}" = 1 ] || rm -rf "$work/weak$r"
done
say ""
say "(written to $results)"
