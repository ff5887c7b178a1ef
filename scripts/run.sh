#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts the animation program.
# With --build-only it stops after the build (CI builds this configuration so).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_only=0
if [ "${1:-}" = "--build-only" ]; then
  build_only=1
  shift
fi
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
[ "$build_only" = 1 ] && exit 0
program="$top/build/animator/Orvane_Animator"
if [ -x "$program" ]; then
  exec "$program" "$@"
fi
echo "Built the libraries and tools; the animation program is not part of the build yet."
