#!/usr/bin/env bash
# The layer check on a scratch project of two libraries, "low" under "high":
# an upward include, an upward call, a link nothing uses and a link placed
# against the order must each be refused with the file or symbol and the
# layers named; the project as it should be passes.
# Usage: check_layers_test.sh <repository>
set -euo pipefail
repo=${1:?usage: check_layers_test.sh <repository>}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
src=$scratch/src
mkdir -p "$src/cmake" "$src/scripts" "$src/low" "$src/high"
cp "$repo/cmake/suite.cmake" "$repo/cmake/link_layers.cmake" "$src/cmake/"
cp "$repo/scripts/check-layers.sh" "$repo/scripts/check-layers.awk" "$src/scripts/"
cat >"$src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Scratch CXX)
include(cmake/suite.cmake)
suite_library(low DIRS low)
suite_library(high DIRS high PUBLIC_DEPS low)
include(cmake/link_layers.cmake)
suite_check_layer_order()
suite_write_link_layers()
CMAKE
printf 'bottom: low\ntop: high\n' >"$src/cmake/library_layers.txt"
printf '#pragma once\nint Low();\n' >"$src/low/low.h"
printf '#include "low/low.h"\nint Low() { return 1; }\n' >"$src/low/low.cpp"
printf '#pragma once\nint High();\n' >"$src/high/high.h"
printf '#include "high/high.h"\n#include "low/low.h"\nint High() { return Low() + 1; }\n' >"$src/high/high.cpp"

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
build() {  # configures and builds the scratch project; false when either fails
  cmake -S "$src" -B "$scratch/build" -G Ninja >"$scratch/configure.log" 2>&1 &&
    cmake --build "$scratch/build" >"$scratch/build.log" 2>&1
}
check() { "$src/scripts/check-layers.sh" "$scratch/build" >"$scratch/check.log" 2>&1; }
expect_refused() {  # <what> <text the report must hold>...
  local what=$1
  shift
  if check; then fail "$what: passed"; return; fi
  for text in "$@"; do
    grep -qF -- "$text" "$scratch/check.log" || fail "$what: the report lacks \"$text\": $(cat "$scratch/check.log")"
  done
}

build || fail "the sound project does not build: $(cat "$scratch/configure.log" "$scratch/build.log")"
check || fail "the sound project is refused: $(cat "$scratch/check.log")"

# An include of the higher library's header.
printf '#include "high/high.h"\nint LowTwice() { return 2; }\n' >"$src/low/upward_include.cpp"
build || fail "the upward include does not build"
expect_refused "an upward include" "low/upward_include.cpp:1: includes high/high.h of high (layer top)" \
  "which low (layer bottom) does not link"
rm "$src/low/upward_include.cpp"

# A call of the higher library's function, declared locally.
printf 'int High();\nint LowThrice() { return High() + 2; }\n' >"$src/low/upward_call.cpp"
build || fail "the upward call does not build"
expect_refused "an upward call" "low(upward_call.cpp.o) needs High(), defined in high (layer top)" \
  "which low (layer bottom) does not link"
rm "$src/low/upward_call.cpp"

# A link to a library nothing uses.
printf '#include "high/high.h"\nint High() { return 2; }\n' >"$src/high/high.cpp"
build || fail "the unused link does not build"
expect_refused "an unused link" "high links low (layer bottom) but uses nothing of it"
printf '#include "high/high.h"\n#include "low/low.h"\nint High() { return Low() + 1; }\n' >"$src/high/high.cpp"

# A link against the order fails the configure step.
printf 'top: high\nbottom: low\n' >"$src/cmake/library_layers.txt"
if build; then
  fail "a link against the order configured"
else
  grep -qF "high (layer top) links low (layer bottom), which stands above it" "$scratch/configure.log" ||
    fail "the configure step does not name the link: $(cat "$scratch/configure.log")"
fi
# A library placed nowhere does too.
printf 'bottom: low\n' >"$src/cmake/library_layers.txt"
if build; then fail "a library in no layer configured"; else
  grep -qF "high is in no layer" "$scratch/configure.log" || fail "the unplaced library is not named"
fi

# An allowance names a reach that is being mended; it counts, never hides others.
printf 'bottom: low\ntop: high\nallow low high: being mended\n' >"$src/cmake/library_layers.txt"
printf '#include "high/high.h"\nint LowTwice() { return 2; }\n' >"$src/low/upward_include.cpp"
build || fail "the allowed include does not build"
check || fail "an allowed reach is refused: $(cat "$scratch/check.log")"
grep -qF "1 reaches still allowed" "$scratch/check.log" || fail "the allowed reach is not counted: $(cat "$scratch/check.log")"

[ "$failures" = 0 ] && echo "check_layers_test: all cases behave"
exit "$((failures > 0))"
