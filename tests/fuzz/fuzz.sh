#!/bin/sh
# fuzz.sh TARGET DIR SECONDS [libFuzzer options...]
# Runs the fuzz target for SECONDS (0: no time limit; stop it with -runs=N)
# on its corpus DIR/corpus/<target> (made from DIR/seeds/<target> when
# empty); findings go to DIR/artifacts, the log to DIR/logs. Fails on a
# crash, a sanitizer report, a time-out (20 s an input) or a leak.
set -u
exe=$1 dir=$2 seconds=$3
shift 3
name=$(basename "$exe")
corpus=$dir/corpus/$name
mkdir -p "$corpus" "$dir/artifacts" "$dir/logs"
if [ -z "$(ls -A "$corpus")" ] && [ -d "$dir/seeds/$name" ]; then
  cp "$dir/seeds/$name"/* "$corpus"/ 2>/dev/null || true
fi
log=$dir/logs/$name.log
"$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$dir/artifacts/$name-" "$@" "$corpus" > "$log" 2>&1
rc=$?
# executions: the largest "#N" progress count (one process, or the sum over
# the jobs of -fork=K)
runs=$(grep -ao '^#[0-9][0-9]*' "$log" | tr -d '#' | sort -n | tail -1)
runs=${runs:-0}
if [ $rc -ne 0 ]; then
  echo "$name: FAILED after $runs executions (status $rc); log $log"
  grep -E -A25 "==ERROR|runtime error|deadly signal|ALARM|Test unit written|bad refusal|does not read back|^e1[68]" "$log" | head -60
  exit 1
fi
echo "$name: $runs executions in ${seconds} s, no crash, hang or sanitizer report"
