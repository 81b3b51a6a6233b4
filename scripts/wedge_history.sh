#!/bin/sh
# Writes a wedge displacement history, Benchmark_4_run30.txt, from the law
# of a rigid block sliding down a plane slope with Coulomb friction:
#
#   a = g (sin(beta) - mu cos(beta)),   s(t) = a t^2 / 2   (along the slope)
#
# The solver moves the wedge by the tabulated distance in -x and lowers it
# by that distance times tan(beta), so the table holds the horizontal part
# of the slide, s cos(beta), in centimetres. A block that friction holds
# (a <= 0) stays at rest.
#
# Usage: wedge_history.sh SLOPE_DEG MU DURATION SAMPLES [OUTPUT]
#   SLOPE_DEG  slope of the beach in degrees
#   MU         friction coefficient
#   DURATION   time span of the table in seconds (from t = 0)
#   SAMPLES    number of samples, at least 2, at most 1000
#   OUTPUT     file to write (default Benchmark_4_run30.txt)
#
# Replace the generated table by measured displacements when they exist.
set -eu

usage() {
    echo "usage: $0 SLOPE_DEG MU DURATION SAMPLES [OUTPUT]" >&2
    exit 2
}

[ $# -ge 4 ] && [ $# -le 5 ] || usage
out=${5:-Benchmark_4_run30.txt}

awk -v beta="$1" -v mu="$2" -v tend="$3" -v n="$4" '
function isnum(s) { return s ~ /^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$/ }
BEGIN {
    if (!isnum(beta) || !isnum(mu) || !isnum(tend) || n !~ /^[0-9]+$/) {
        print "wedge_history.sh: the arguments must be numbers (samples an integer)" > "/dev/stderr"
        exit 2
    }
    n += 0
    if (n < 2 || n > 1000 || tend + 0 <= 0) {
        print "wedge_history.sh: need 2 to 1000 samples and a positive duration" > "/dev/stderr"
        exit 2
    }
    pi = 3.14159265358979
    g = 9.81
    b = beta * pi / 180
    a = g * (sin(b) - mu * cos(b))
    if (a < 0) a = 0
    printf "%d\n", n
    for (k = 0; k < n; k++) {
        t = tend * k / (n - 1)
        s = 0.5 * a * t * t
        printf "%.6f %.6f\n", t, 100 * s * cos(b)
    }
}' > "$out.tmp" || { rm -f "$out.tmp"; exit 2; }
mv "$out.tmp" "$out"
