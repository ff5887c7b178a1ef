#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts the animation program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
program="$top/build/animator/Orvane_Animator"
if [ -x "$program" ]; then
  exec "$program" "$@"
fi
echo "Built the libraries and tools; the animation program is not part of the build yet."
