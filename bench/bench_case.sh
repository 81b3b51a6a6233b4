# Sourced by the solver benchmarks, after they set `here` to this folder.
# bench_programs <generator> <solver> [reference-solver]: gen, new and ref
# as absolute paths. bench_case <name> <tmax>: a scratch directory $work
# (removed at exit) with the 88k dam break of dambreak_88k.answers run to
# tmax with the fixed step 5e-5 s generated in $work/case, and np its
# particle count.
bench_programs() {
  gen=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  new=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
  ref=${3:+$(cd "$(dirname "$3")" && pwd)/$(basename "$3")}
}
bench_case() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  sed -e "s/^0.003 1.0 /$2 1.0 /" -e "s/^1.0e-4 1 /5.0e-5 0 /" "$here/dambreak_88k.answers" > "$work/answers"
  mkdir "$work/case"
  (cd "$work/case" && "$gen" < ../answers > gen.log)
  np=$(sed -n 25p "$work/case/INDAT")
}
