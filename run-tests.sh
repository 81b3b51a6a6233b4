#!/bin/sh
# Builds everything and runs every test, then the sanitizer build's tests:
# every example under the sanitizers and a few seconds of each fuzz target
# (labels sanitize and fuzz; FM_NO_SANITIZE=1 skips them).
#
# The sanitizer build runs at the lowest priority beside the main build and
# its tests, on the cores they leave idle (configure steps, the serial stage
# of each optimised link, tests waiting for their processes); its output is
# shown, and its tests run, after the main tests.
set -e
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)
sh scripts/ensure-tools.sh
san=""
if [ -z "${FM_NO_SANITIZE:-}" ]; then
  # a session of its own, so that a failure here stops the whole build
  setsid -w nice -n 19 sh scripts/build-sanitize.sh > build-sanitize.log 2>&1 &
  san=$!
  trap 'kill -TERM "-$san" 2>/dev/null || true' EXIT
fi
FM_TOOLS_READY=1 sh scripts/build.sh
(cd build && ctest --output-on-failure -j "$jobs" "$@")
if [ -n "$san" ]; then
  rc=0
  wait "$san" || rc=$?
  trap - EXIT
  cat build-sanitize.log
  if [ "$rc" -ne 0 ]; then
    echo "run-tests.sh: the sanitizer build failed (status $rc)" >&2
    exit 1
  fi
  cd build-sanitize && ctest --output-on-failure -j "$jobs" -L 'sanitize|fuzz' "$@"
fi
