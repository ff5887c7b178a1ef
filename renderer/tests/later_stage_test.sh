#!/usr/bin/env bash
# Every weak (LATER_STAGE) declaration of the renderer's sources must have a
# definition linked into the renderer process: its callers test the address
# and skip the step without a word when it is missing.
# Usage: later_stage_test.sh <source root> <Rezaro_64>
set -euo pipefail
src=$1
binary=$2

# Declared, not built yet: the light-attached layer records.
waiting_lights="AddLightAttachments"
waiting=" $(echo $waiting_lights) "

declared=$(grep -rhE '^\s*LATER_STAGE\b' --include='*.h' --include='*.cpp' "$src/renderer/Source" |
           grep -v '#define' | sed -E 's/\(.*//; s/.*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)\s*$/\1/' | sort -u)
[ -n "$declared" ] || { echo "no LATER_STAGE declarations found under $src/renderer/Source"; exit 1; }

# Names defined in the program's code, demangled and cut to the bare name.
defined=$(nm -C --defined-only "$binary" | awk '$2 ~ /^[TtWi]$/ {$1=""; $2=""; print}' |
          sed -E 's/^ +//; s/\(.*//; s/.*:://' | sort -u)

status=0
for name in $declared; do
  if grep -qxF "$name" <<<"$defined"; then
    if [[ "$waiting" == *" $name "* ]]; then
      echo "defined now, take it off the waiting list: $name"
      status=1
    fi
  elif [[ "$waiting" != *" $name "* ]]; then
    echo "declared LATER_STAGE with no definition in $(basename "$binary"): $name"
    status=1
  fi
done
for name in $waiting; do
  grep -qxF "$name" <<<"$declared" || { echo "waiting list names an undeclared function: $name"; status=1; }
done
exit $status
