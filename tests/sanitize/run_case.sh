#!/bin/sh
# run_case.sh GENERATOR SOLVER_DIR NAME ANSWERS [KEY=VALUES ...]
# Generates the case of ANSWERS (each KEY=VALUES replaces the values of the
# answer line whose comment contains KEY; empty VALUES drop the line),
# shortened to a few steps with snapshots, detailed snapshots and energy
# records, then runs the solver of SOLVER_DIR built from the case's units.
# Fails on a non-zero exit or any sanitizer report.
set -u
gen=$1 dir=$2 name=$3 answers=$4
shift 4
run=$dir/runs/$name
rm -rf "$run" && mkdir -p "$run" || exit 1
cd "$run" || exit 1

edit() {  # edit KEY VALUES < in > out
  awk -v key="$1" -v val="$2" '
    !done { c = index($0, "  "); if (c > 0 && index(substr($0, c), key) > 0) {
              done = 1; if (val == "") next
              rest = substr($0, c); sub(/^ +/, "", rest); print val "   " rest; next } }
    { print }'
}
cp "$answers" answers
for e in "tmax and the interval=0.002 0.0004" "initial recording time=0.0" \
         "detailed recording=0.0004 0.0 0.0015" "$@"; do
  edit "${e%%=*}" "${e#*=}" < answers > answers.new && mv answers.new answers
done
[ -f "$(dirname "$answers")/Benchmark_4_run30.txt" ] && cp "$(dirname "$answers")/Benchmark_4_run30.txt" .

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export OMP_NUM_THREADS=1
report() {  # report FILE: any sanitizer report in FILE
  grep -E "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: .*Sanitizer" "$1" && return 0
  return 1
}

"$gen" < answers > gen.out 2> gen.err
rc=$?
if [ $rc -ne 0 ] || report gen.err; then
  echo "$name: the generator ended with status $rc"; cat gen.err; exit 1
fi

unit() { grep -o "$1" FLUXMARE.mak | head -1 | sed "$2"; }
bc=$(unit 'self_BC_[A-Za-z]*_3D' 's/self_BC_//; s/_3D//')
visc=$(unit 'viscosity_[a-zA-Z+]*_3D' 's/viscosity_//; s/_3D//; s/+/_plus_/')
kernel=$(unit 'kernel_[a-z0-9]*_3D' 's/kernel_//; s/_3D//')
step=$(unit 'step_[a-z_]*_3D' 's/step_//; s/_3D//')
solver=$dir/sanitize_solver_${bc}_${visc}_${kernel}_${step}
if [ ! -x "$solver" ]; then
  echo "$name: no sanitize solver built for $bc $visc $kernel $step ($solver)"; exit 1
fi

timeout 500 "$solver" > solve.out 2> solve.err
rc=$?
if [ $rc -ne 0 ] || report solve.err; then
  echo "$name: the solver ended with status $rc"; tail -20 solve.err; exit 1
fi
for f in EPART PART_0001 DETPART_0001 ENERGY; do
  [ -s $f ] || { echo "$name: the solver wrote no $f"; exit 1; }
done
echo "$name: generated $(tail -1 gen.out) and stepped to $(tail -1 SCAL) without a sanitizer report"
