#!/bin/sh
# Lists the calls made from the pair loops of an optimised program and fails
# when the kernel, the viscous pair term or the boundary force is still
# called there (they must be inlined into the loop).
# Usage: check_inlining.sh <program>
set -e
prog=$1
calls=$(objdump -d --no-show-raw-insn -C "$prog" | awk '
  /^[0-9a-f]+ <.*>:$/ { fn = $0; inloop = (fn ~ /pair_cells|pair_self|celij_BC_3D|self_BC_3D|ac_3D/) }
  inloop && /call/ { sub(/.*call *[0-9a-f]* */, ""); print }' | sort | uniq -c)
echo "calls from the sweep of $prog:"
echo "$calls"
if echo "$calls" | grep -E 'kernel_3D|viscosity_3D|MonaghanBC_3D' > /dev/null; then
  echo "FAIL: a pair term is called, not inlined"
  exit 1
fi
echo "ok: kernel_3D, viscosity_3D and MonaghanBC_3D are inlined into the pair loops"
