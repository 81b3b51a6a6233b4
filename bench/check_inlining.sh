#!/bin/sh
# Lists the calls made from the interaction sweep of an optimised program
# and fails when the kernel, the viscous pair term or the boundary model's
# pair function (and its repulsive force) is still called there: they must
# be inlined into the vector loops.
# Usage: check_inlining.sh <program>
set -e
prog=$1
calls=$(objdump -d --no-show-raw-insn -C "$prog" | awk '
  /^[0-9a-f]+ <.*>:$/ { fn = $0; inloop = (fn ~ /pair_fluid|pair_boundary|pair_candidates|pair_cell_sweep|sweep_all|ac_3D/) }
  inloop && /call/ { sub(/.*call *[0-9a-f]* */, ""); print }' | sort | uniq -c)
echo "calls from the sweep of $prog:"
echo "$calls"
if echo "$calls" | grep -E 'kernel_3D|viscosity_3D|MonaghanBC_3D|celij_BC_3D' > /dev/null; then
  echo "FAIL: a pair term is called, not inlined"
  exit 1
fi
echo "ok: kernel_3D, viscosity_3D, celij_BC_3D and MonaghanBC_3D are inlined into the sweep"
