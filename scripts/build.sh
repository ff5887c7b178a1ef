#!/usr/bin/env bash
# Configures and builds the suite into a build folder (default: build).
# Usage: scripts/build.sh [build-dir] [extra cmake arguments...]
# SUITE_BUILD_TARGETS (apart by spaces) builds only those targets;
# SUITE_BUILD_JOBS caps the compilers on a machine shared with other builds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build}
shift || true
# ccache keys on paths relative to the checkout, so clones and worktrees at
# other paths share its objects; the test and run builds together need more
# than its default size.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-16G}
cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
# Sanitizer builds of the larger test files take up to 1.3 GB each: as many
# compilers as cores, but no more than the free memory holds with room to spare.
jobs=${SUITE_BUILD_JOBS:-$(nproc)}
avail_kb=$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
if [ "${avail_kb:-0}" -gt 0 ]; then
  by_memory=$(( avail_kb / 1700000 ))
  [ "$by_memory" -lt 1 ] && by_memory=1
  [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
fi
targets=()
for t in ${SUITE_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" --parallel "$jobs" "${targets[@]}"
