#!/usr/bin/env bash
# The layer check on a scratch project of two libraries, "low" under "high":
# an upward include, an upward call, a link nothing uses and a link placed
# against the order must each be refused with the file or symbol and the
# layers named, however written (includes by macro or relative path, weak
# calls, links through generator expressions); a build the check cannot read
# must fail; the project as it should be passes.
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
include(cmake/extra.cmake OPTIONAL)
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
unreadable() {  # <what> <text> <command...>: the command fails, saying the text
  local what=$1 text=$2
  shift 2
  if "$@" >"$scratch/check.log" 2>&1; then fail "$what: passed"; return; fi
  grep -qF -- "$text" "$scratch/check.log" || fail "$what: the report lacks \"$text\": $(cat "$scratch/check.log")"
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

printf 'bottom: low\ntop: high\n' >"$src/cmake/library_layers.txt"
rm "$src/low/upward_include.cpp"

# Upward includes the include lines do not show plainly: each is refused.
printf 'inline int HighInline() { return 7; }\n' >>"$src/high/high.h"
mkdir -p "$src/low/tests"
printf '#pragma once\n#include "high/high.h"\n' >"$src/low/tests/bridge.h"
sneaky_include() {  # <what> <the report's text> <lines of low/sneaky.cpp before the call>
  local what=$1 text=$2
  printf '%b\nint LowSneaky() { return HighInline(); }\n' "$3" >"$src/low/sneaky.cpp"
  build || fail "$what does not build: $(cat "$scratch/build.log")"
  expect_refused "$what" "$text" "high/high.h"
  rm "$src/low/sneaky.cpp"
}
sneaky_include "an include through .." "low/sneaky.cpp:1: includes high/high.h of high (layer top)" '#include "../high/high.h"'
sneaky_include "an include in angle brackets" "low/sneaky.cpp:1: includes high/high.h of high (layer top)" '#include <high/high.h>'
sneaky_include "an include by macro" "low/sneaky.cpp: is compiled with high/high.h of high (layer top)" \
  '#define HIGH "high/high.h"\n#include HIGH'
sneaky_include "a test's header between" "low/sneaky.cpp:1: includes low/tests/bridge.h, which belongs to a program or a test" \
  '#include "low/tests/bridge.h"'
printf 'target_include_directories(low PRIVATE ${PROJECT_SOURCE_DIR}/high)\n' >"$src/cmake/extra.cmake"
sneaky_include "an include through another include folder" "low/sneaky.cpp: is compiled with high/high.h of high (layer top)" \
  '#include "high.h"'
rm "$src/cmake/extra.cmake"
ln -s ../high/high.h "$src/low/high_link.h"
sneaky_include "an include of a linked header" "low/sneaky.cpp: is compiled with high/high.h of high (layer top)" \
  '#include "low/high_link.h"'
rm "$src/low/high_link.h"
ln -s ../high "$src/low/high_folder"
sneaky_include "an include through a linked folder" "low/sneaky.cpp: is compiled with high/high.h of high (layer top)" \
  '#include "low/high_folder/high.h"'
rm "$src/low/high_folder"

# A source the build writes is read as the compiler read it.
cat >"$src/cmake/extra.cmake" <<'GENERATED'
file(WRITE ${CMAKE_BINARY_DIR}/generated.cpp "#include \"high/high.h\"\nint LowGenerated() { return HighInline(); }\n")
target_sources(low PRIVATE ${CMAKE_BINARY_DIR}/generated.cpp)
GENERATED
build || fail "the generated source does not build: $(cat "$scratch/build.log")"
expect_refused "a generated source" "build/generated.cpp: is compiled with high/high.h of high (layer top)"
rm "$src/cmake/extra.cmake"
# So is a source named through a generator expression.
mkdir -p "$src/low/extra"
printf '#define HIGH "high/high.h"\n#include HIGH\nint LowExtra() { return HighInline(); }\n' >"$src/low/extra/extra.cpp"
printf 'target_sources(low PRIVATE $<$<BOOL:1>:${PROJECT_SOURCE_DIR}/low/extra/extra.cpp>)\n' >"$src/cmake/extra.cmake"
build || fail "the source named by a generator expression does not build: $(cat "$scratch/build.log")"
expect_refused "a source named by a generator expression" "low/extra/extra.cpp: is compiled with high/high.h of high (layer top)"
rm -r "$src/low/extra" "$src/cmake/extra.cmake"

# A weak reference calls up as well as a plain one.
printf '[[gnu::weak]] int High();\nint LowWeak() { return High ? High() : 0; }\n' >"$src/low/weak_call.cpp"
build || fail "the weak call does not build"
expect_refused "a weak upward call" "low(weak_call.cpp.o) needs High(), defined in high (layer top)"
rm "$src/low/weak_call.cpp"
# So does a weak definition the higher library's own overrides.
printf '[[gnu::weak]] int High() { return 0; }\nint LowDefault() { return High(); }\n' >"$src/low/weak_default.cpp"
build || fail "the weak default does not build"
expect_refused "a weak definition overridden from above" "low defines High() weakly, which high (layer top) overrides"
rm "$src/low/weak_default.cpp"

# A shared library links with its calls left open: they are read all the same.
mkdir -p "$src/middle"
printf 'int High();\nint Middle() { return High(); }\n' >"$src/middle/middle.cpp"
printf 'add_library(middle SHARED middle/middle.cpp)\n' >"$src/cmake/extra.cmake"
printf 'bottom: low middle\ntop: high\n' >"$src/cmake/library_layers.txt"
build || fail "the shared library does not build: $(cat "$scratch/configure.log" "$scratch/build.log")"
expect_refused "an upward call of a shared library" "middle(libmiddle.so) needs High(), defined in high (layer top)"
rm -r "$src/middle" "$src/cmake/extra.cmake"
printf 'bottom: low\ntop: high\n' >"$src/cmake/library_layers.txt"

# A build folder whose path holds a space.
printf 'int High();\nint LowThrice() { return High() + 2; }\n' >"$src/low/upward_call.cpp"
spaced="$scratch/a build"
if cmake -S "$src" -B "$spaced" -G Ninja >/dev/null 2>&1 && cmake --build "$spaced" >/dev/null 2>&1; then
  "$src/scripts/check-layers.sh" "$spaced" >"$scratch/check.log" 2>&1 && fail "a build folder with a space: the upward call passed"
  grep -qF "low(upward_call.cpp.o) needs High()" "$scratch/check.log" ||
    fail "a build folder with a space: the call is not named: $(cat "$scratch/check.log")"
else
  fail "the build folder with a space does not build"
fi
rm "$src/low/upward_call.cpp"

# A file name outside ASCII in a git checkout.
accented="$src/low/$(printf 'caf\303\251').cpp"
printf '#include "high/high.h"\nint LowCafe() { return 3; }\n' >"$accented"
git -C "$src" init -q && git -C "$src" add -A
build || fail "the accented file does not build"
expect_refused "an include in a file named outside ASCII" "includes high/high.h of high (layer top)"
rm -rf "$src/.git" "$accented"

# A build the check cannot read is refused, never passed.
build || fail "the sound project does not build again"
# An upward call written after the build: the library is older than its source.
cp "$src/low/low.cpp" "$scratch/low.cpp"
printf 'int High();\nint LowThrice() { return High() + 2; }\n' >>"$src/low/low.cpp"
touch -d '1 hour ago' "$scratch/build/liblow.a"
unreadable "a library built before its source changed" "low is older than low/low.cpp: build first" \
  "$src/scripts/check-layers.sh" "$scratch/build"
cp "$scratch/low.cpp" "$src/low/low.cpp"
build || fail "the sound project does not build once more"
printf 'int High();\nint LowThrice() { return High() + 2; }\n' >"$src/low/upward_call.cpp"
cmake -S "$src" -B "$scratch/configured" -G Ninja >/dev/null 2>&1 || fail "the configure-only folder does not configure"
unreadable "a folder configured, not built" "low is not built" "$src/scripts/check-layers.sh" "$scratch/configured"
rm "$src/low/upward_call.cpp"
mkdir -p "$scratch/empty"
unreadable "an empty folder" "link_layers.txt is missing" "$src/scripts/check-layers.sh" "$scratch/empty"
unreadable "a missing folder" "is no build folder" "$src/scripts/check-layers.sh" "$scratch/missing"
cp -r "$scratch/build" "$scratch/no-libraries"
grep -v '^library' "$scratch/build/link_layers.txt" >"$scratch/no-libraries/link_layers.txt" || true
unreadable "a manifest without libraries" "names no library" "$src/scripts/check-layers.sh" "$scratch/no-libraries"
cp -r "$scratch/build" "$scratch/no-log"
rm "$scratch/no-log/.ninja_deps"
unreadable "a build without the compiler's record" "records no object of a library" "$src/scripts/check-layers.sh" "$scratch/no-log"
mkdir -p "$scratch/bin"
# Only what the script runs before it looks for nm.
for tool in bash dirname; do ln -sf "$(command -v "$tool")" "$scratch/bin/"; done
unreadable "no nm" "nm is missing" env PATH="$scratch/bin" "$src/scripts/check-layers.sh" "$scratch/build"

# Links the configure step must see through: a generator expression, an
# alias and an imported target standing for an upper library.
upward_link() {  # <what> <cmake lines>
  printf '%b\n' "$2" >"$src/cmake/extra.cmake"
  if build; then
    fail "$1: configured"
  else
    grep -qF "low (layer bottom) links high (layer top), which stands above it" "$scratch/configure.log" ||
      fail "$1: the configure step does not name the link: $(cat "$scratch/configure.log")"
  fi
  rm "$src/cmake/extra.cmake"
}
upward_link "a link in a generator expression" 'target_link_libraries(low PRIVATE $<$<BOOL:1>:high>)'
upward_link "a link by alias" 'add_library(high::high ALIAS high)\ntarget_link_libraries(low PRIVATE high::high)'
upward_link "a link through an imported target" \
  'add_library(bridge INTERFACE IMPORTED)\ntarget_link_libraries(bridge INTERFACE high)\ntarget_link_libraries(low PRIVATE bridge)'

# An object library's objects would join a library under no layer.
mkdir -p "$src/objects"
printf '#include "high/high.h"\nint Sneaky() { return HighInline(); }\n' >"$src/objects/sneaky.cpp"
printf 'add_library(sneaky OBJECT objects/sneaky.cpp)\ntarget_include_directories(sneaky PRIVATE ${PROJECT_SOURCE_DIR})\n' >"$src/cmake/extra.cmake"
printf 'target_sources(low PRIVATE $<TARGET_OBJECTS:sneaky>)\n' >>"$src/cmake/extra.cmake"
if build; then fail "an object library configured"; else
  grep -qF "sneaky is an object library" "$scratch/configure.log" ||
    fail "the object library is not named: $(cat "$scratch/configure.log")"
fi
rm -r "$src/objects" "$src/cmake/extra.cmake"

[ "$failures" = 0 ] && echo "check_layers_test: all cases behave"
exit "$((failures > 0))"
