#!/usr/bin/env bash
# The layer check: every library of the suite reaches only the libraries it
# links (its declared link dependencies, followed through), and those stand
# below it in cmake/library_layers.txt (the configure step holds that part).
# Refused, with the file and line or the symbol and both layers named:
#  - a library linked but not used (its headers, or its symbols);
#  - an include of a header that belongs to a library the includer does not
#    link (test, benchmark, fuzz and tool folders are not libraries), or, in
#    a library outside them, to a program or a test;
#  - the same of any header an object was compiled with, as the compiler's
#    record in the Ninja log has it (an include by macro, or through another
#    include folder or another header);
#  - an object of a static library, or a shared library, that needs a symbol,
#    weakly or not, defined only in libraries it does not link: a call up,
#    which links only in programs that happen to link both;
#  - a weak definition in a library that one in a library it does not link
#    overrides: a call up the same way.
# A build it cannot read fully (not built, or built before its sources last
# changed, no nm, no Ninja log) is refused.
# Usage: scripts/check-layers.sh <build-dir>   (after a Ninja build: calls,
# uses and includes are read from the built libraries and the build's log)
set -euo pipefail
dir=${1:?usage: check-layers.sh <build-dir>}
top=$(cd "$(dirname "$0")/.." && pwd)
order=$top/cmake/library_layers.txt
fail() { echo "check-layers: $*" >&2; exit 2; }
[ -d "$dir" ] || fail "$dir is no build folder"
dir=$(cd "$dir" && pwd)
manifest=$dir/link_layers.txt
[ -f "$manifest" ] || fail "$manifest is missing (configure first)"
[ -f "$dir/build.ninja" ] || fail "$dir is not a Ninja build: the check reads the compiler's includes from its log"
command -v nm >/dev/null || fail "nm is missing: the calls cannot be read"
grep -q '^library' "$manifest" || fail "$manifest names no library"
# A library not built yet would show no calls and pass unread.
while IFS=$'\t' read -r kind name file _; do
  [ "$kind" = library ] && [ "$file" != - ] && [ ! -f "$file" ] && fail "$name is not built ($file): build first"
done <"$manifest"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The repository's sources and the include lines of each.
cd "$top"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # -z: names outside ASCII would come quoted and be read as missing.
  git ls-files -z -co --exclude-standard -- '*.h' '*.hpp' '*.c' '*.cpp' | tr '\0' '\n' >"$work/files"
else
  find . -path ./build -prune -o -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' \) -print |
    sed 's|^\./||' >"$work/files"
fi
# (A file deleted but not yet from git is no include.)
tr '\n' '\0' <"$work/files" | xargs -0 grep -H -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' \
  >"$work/includes" 2>/dev/null || true
# Every header each object was compiled with, as the compiler found it:
# includes the lines above cannot read (a macro, another include folder)
# and headers reached through other headers.
ninja -C "$dir" -t deps >"$work/deps" 2>"$work/deps.err" || fail "the compiler's includes cannot be read: $(cat "$work/deps.err")"
# Each header as the file it is: a header or folder linked to another
# library's is that library's.
sed -n 's/^    //p' "$work/deps" | sort -u >"$work/dep_paths"
(cd "$dir" && tr '\n' '\0' <"$work/dep_paths" | xargs -0 -r realpath -m --) >"$work/dep_real"
paste "$work/dep_paths" "$work/dep_real" >"$work/dep_files"

# What the system's run-time libraries define (replaceable operators such as a
# test's allocation hook among them) is never a call up.
for runtime in libstdc++.so libc.so.6 libm.so.6 libgcc_s.so.1; do
  file=$(${CXX:-c++} -print-file-name="$runtime")
  [ -f "$file" ] && nm -D -P --defined-only "$file" 2>/dev/null | awk '{sub(/@.*/, "", $1); print $1 "\tsystem"}'
done | sort -u >"$work/defined"

# Definitions and undefined references of every built static library, tagged
# with the library's name (and, for references, the object).
: >"$work/needed"
while IFS=$'\t' read -r kind name archive _; do
  [ "$kind" = library ] && [ -f "$archive" ] && [ "${archive%.a}" != "$archive" ] || continue
  nm -g -P --defined-only "$archive" 2>/dev/null |
    awk -v lib="$name" 'NF >= 2 && $0 !~ /:$/ && $2 != "U" && $2 != "w" && $2 != "v" {print $1 "\t" lib "\t" $2}' \
      >>"$work/defined"
  # "archive[object]: symbol type": the archive's path may hold spaces.  A weak
  # reference ("w", "v") is a call too when some library defines the symbol.
  nm -A -P -u "$archive" 2>/dev/null |
    awk -v lib="$name" '{i = index($0, "]: "); if (!i) next; obj = substr($0, 1, i - 1); sub(/^.*\[/, "", obj)
                         split(substr($0, i + 3), f, " "); if (f[2] ~ /^[Uwv]$/) print lib "\t" obj "\t" f[1]}' \
      >>"$work/needed"
done <"$manifest"
# Shared libraries provide what they export, under their library's name, and
# need what they leave undefined: a shared library links with calls open.
while IFS=$'\t' read -r kind name file _; do
  [ "$kind" = library ] && [ -f "$file" ] && [ "${file%.so}" != "$file" ] || continue
  nm -D -P --defined-only "$file" 2>/dev/null | awk -v lib="$name" '{sub(/@.*/, "", $1); print $1 "\t" lib "\t" $2}'
  nm -D -P -u "$file" 2>/dev/null |
    awk -v lib="$name" -v obj="${file##*/}" '$2 ~ /^[Uwv]$/ {sub(/@.*/, "", $1); print lib "\t" obj "\t" $1}' >>"$work/needed"
done <"$manifest" >>"$work/defined"

# When each file last changed: the libraries must be newer than their sources.
{ cat "$work/files"; awk -F'\t' '$1 == "library" && $3 != "-" {print $3}' "$manifest"; } | tr '\n' '\0' |
  xargs -0 -r stat --printf '%Y\t%n\n' -- >"$work/mtimes" 2>/dev/null || true

awk -F'\t' -v ORDER="$order" -v MTIMES="$work/mtimes" -v MANIFEST="$manifest" -v FILES="$work/files" -v INCLUDES="$work/includes" \
    -v DEPS="$work/deps" -v DEP_FILES="$work/dep_files" -v BUILD="$dir" -v TOP="$top" -v REAL_TOP="$(realpath "$top")" \
    -v DEFINED="$work/defined" -v NEEDED="$work/needed" \
    -f "$top/scripts/check-layers.awk" >"$work/faults" && status=0 || status=$?

if [ "$status" -gt 1 ]; then
  echo "check-layers: the check could not read the build:" >&2
  sed 's/^/  /' "$work/faults" >&2
  exit 2
fi
tolerated=$(sed -n 's/^=//p' "$work/faults")
sed -i '/^=/d' "$work/faults"
allowed=""
[ "${tolerated:-0}" != 0 ] && allowed=" ($tolerated reaches still allowed by cmake/library_layers.txt)"
if [ "$status" = 0 ]; then
  echo "check-layers: $(grep -c '^library' "$manifest") libraries reach only what they link$allowed"
  exit 0
fi
echo "check-layers: reaches that break the layers:" >&2
# Calls carry their mangled symbol; show it readable.
while IFS= read -r fault; do
  case $fault in
    @*) printf '  %s\n' "$(printf '%s' "${fault#@}" | c++filt)" ;;
    *) printf '  %s\n' "$fault" ;;
  esac
done <"$work/faults" >&2
echo "check-layers: $(wc -l <"$work/faults") faults$allowed" >&2
exit 1
