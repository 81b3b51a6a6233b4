#!/bin/sh
# Times FLUXMAREpost vtk on one snapshot of 299999 particles (the largest
# case of the default capacities), written from random values in a scratch
# directory:
#   sh bench/post_convert.sh [RUNS]
# Needs build/FLUXMAREpost and Debian's python3 (for the snapshot).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
/usr/bin/python3 - <<'PY'
import random
def e16(v):
    if v == 0:
        return "  0.00000000E+00"
    s = "%.7e" % abs(v)
    e = int(s[10:]) + 1
    return ("%s0.%s%sE%s%02d" % ("-" if v < 0 else "", s[0], s[2:9], "-" if e < 0 else "+", abs(e))).rjust(16)
n, nb = 299999, 19999
random.seed(1)
with open("PART_0001", "w") as f:
    for i in range(n):
        v = [random.uniform(0, 2), random.uniform(0, 1), random.uniform(0, 1), random.uniform(-1, 1),
             random.uniform(-1, 1), random.uniform(-1, 1), 1000 + random.uniform(-5, 5), random.uniform(0, 5000),
             0.001, 0, 0, 0]
        f.write("".join(e16(x) for x in v) + "\n")
indat = [2, 1, 0, 3, 1, 0, 0, 0, 1, 0.3, 1e5, 7.0, 10, 0.5, 1000, 1e-6, 0, 2, 1, 1, 0.01, 0.01, 0.01, 0.016,
         n, nb, nb, 1, 1e-4, 1, 0.1, 0, 1, 0, 0]
open("INDAT", "w").write("\n".join(str(x) for x in indat) + "\n")
open("SCAL", "w").write("100 0.5 %d %d %d 0.016\n" % (n, nb, nb))
PY
ls -l PART_0001
i=0
while [ $i -lt "$runs" ]; do
  /usr/bin/time -f "%e s wall, %U s user, %S s sys, %M KB" "$root/build/FLUXMAREpost" vtk --series part
  i=$((i + 1))
done
ls -l PART_0001.vtp
