#!/usr/bin/env bash
# The renderer process exports exactly the names of its dynamic list: the
# host API's forwarding and inert exports and the shaders' data requests,
# and never the home path's setter, which is the renderer's own.
# The 32-bit bridge exports the same list but for the names given after the
# program, which belong to the renderer.
# A host that carries the forwarded calls out (Radeda) exports the home
# path's setter too: --with-home.
# Usage: process_exports_test.sh [--with-home] <dynamic list> <program> [name not exported]...
set -euo pipefail
with_home=0
if [ "${1:-}" = --with-home ]; then with_home=1; shift; fi
list=$1
binary=$2
shift 2
listed=$(grep -oE 'TW_[A-Za-z0-9_]+' "$list" | sort -u)
for name in "$@"; do listed=$(grep -vx "$name" <<<"$listed"); done
exported=$(nm -D --defined-only "$binary" | awk '{print $NF}' | grep -E '^TW_' | sort -u)
status=0
if [ "$listed" != "$exported" ]; then
  echo "listed but not exported:"; comm -23 <(echo "$listed") <(echo "$exported")
  echo "exported but not listed:"; comm -13 <(echo "$listed") <(echo "$exported")
  status=1
fi
if [ "$with_home" = 0 ] && grep -qx TW_SetHomePath <<<"$exported"; then
  echo "TW_SetHomePath is exported"
  status=1
fi
count=$(wc -l <<<"$exported")
[ "$count" -ge 200 ] || { echo "only $count host-API names exported"; status=1; }
exit $status
