#!/usr/bin/env bash
# Each folder a job's Radeda runs from holds the 32-bit bridge its jobs
# start, as the build made it (an i386 program).
# Usage: bridge_beside_test.sh <built PluginBridge32> <folder>...
set -euo pipefail
built=$1
shift
status=0
for folder in "$@"; do
  beside="$folder/PluginBridge32"
  if [ ! -x "$beside" ]; then
    echo "no PluginBridge32 beside $folder/Radeda"
    status=1
    continue
  fi
  cmp -s "$built" "$beside" || { echo "$beside is not the built bridge"; status=1; }
  readelf -h "$beside" | grep -q "Intel 80386" || { echo "$beside is no i386 program"; status=1; }
done
exit $status
