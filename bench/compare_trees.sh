#!/bin/sh
# Builds the solver of one case from two source trees with the case's
# FLUXMARE.mak and the same compile flags, runs both on the case and
# compares every file they write byte for byte. Exit status 0 when all are
# identical.
#
# Usage: compare_trees.sh <treeA> <treeB> <generator> <answers> [tmax] [CXXFLAGS] [OPTIONS]
#   e.g. git worktree add /tmp/base <commit>
#        bench/compare_trees.sh /tmp/base . build/FLUXMAREgen_3D examples/dambreak.answers 0.02
# tmax replaces the dialogue's "tmax and snapshot interval" line (snapshots
# every 0.01 s), so that a check takes seconds.
set -e
treeA=$(cd "$1" && pwd); treeB=$(cd "$2" && pwd); gen=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
answers=$4; tmax=${5:-}; flags=${6:--O3 -flto}; opts=${7:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/fm-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/case"
if [ -n "$tmax" ]; then
  sed "s/^0.15 0.03 /$tmax 0.01 /" "$answers" > "$work/case/answers"
else
  cp "$answers" "$work/case/answers"
fi
(cd "$work/case" && "$gen" < answers > gen.log)
for t in A B; do
  if [ $t = A ]; then tree=$treeA; else tree=$treeB; fi
  mkdir -p "$work/src$t/src"
  cp -r "$tree/src/solver" "$tree/src/common" "$work/src$t/src/"
  if [ -n "$opts" ]; then
    make -s -j4 -C "$work/src$t/src/solver" -f "$work/case/FLUXMARE.mak" CXXFLAGS="$flags" OPTIONS="$opts" > "$work/build$t.log" 2>&1 || { cat "$work/build$t.log"; exit 2; }
  else
    make -s -j4 -C "$work/src$t/src/solver" -f "$work/case/FLUXMARE.mak" CXXFLAGS="$flags" > "$work/build$t.log" 2>&1 || { cat "$work/build$t.log"; exit 2; }
  fi
  cp -r "$work/case" "$work/run$t"
  (cd "$work/run$t" && "$work/src$t/execs/FLUXMARE_3D" > console.log 2> err.log) || { cat "$work/run$t/err.log"; exit 2; }
done
status=0
for f in $(cd "$work/runA" && ls); do
  case $f in answers|gen.log|console.log|err.log) continue ;; esac
  if cmp -s "$work/runA/$f" "$work/runB/$f"; then echo "identical $f"; else echo "DIFFERENT $f"; status=1; fi
done
exit $status
