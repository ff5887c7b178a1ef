#!/usr/bin/env bash
# Fails when an object of one of the suite's static libraries needs a symbol
# that is defined only in libraries it does not link (its declared link
# dependencies, followed through).  Such a call reaches up to a library built
# on it and links only in programs that happen to link both.
# Usage: scripts/check-link-layers.sh <build-dir>   (after a build)
set -euo pipefail
dir=${1:?usage: check-link-layers.sh <build-dir>}
manifest=$dir/link_layers.txt
[ -f "$manifest" ] || { echo "check-link-layers: $manifest is missing (configure first)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the system's run-time libraries define (replaceable operators such as a
# test's allocation hook among them) is never a call up.
for runtime in libstdc++.so libc.so.6 libm.so.6 libgcc_s.so.1; do
  file=$(${CXX:-c++} -print-file-name="$runtime")
  [ -f "$file" ] && nm -D -P --defined-only "$file" 2>/dev/null | awk '{sub(/@.*/, "", $1); print $1 "\tsystem"}'
done | sort -u >"$work/system"

# Definitions and undefined references of every built library, each line
# tagged with the library's name (and, for references, its object).
cp "$work/system" "$work/defined"
: >"$work/needed"
checked=0
while IFS=$'\t' read -r name archive _; do
  [ -f "$archive" ] || continue
  checked=$((checked + 1))
  nm -g -P --defined-only "$archive" 2>/dev/null |
    awk -v lib="$name" 'NF >= 2 && $1 !~ /:$/ && $2 != "U" && $2 != "w" && $2 != "v" {print $1 "\t" lib}' \
      >>"$work/defined"
  nm -A -P -u "$archive" 2>/dev/null |
    awk -v lib="$name" '$3 == "U" {obj = $1; sub(/:$/, "", obj); sub(/^.*\[/, "", obj); sub(/\]$/, "", obj);
                                   print lib "\t" obj "\t" $2}' >>"$work/needed"
done <"$manifest"
# Shared libraries a library links provide what they export, under their
# file's name.
cut -f3- "$manifest" | tr '\t' '\n' | grep '\.so$' | sort -u | while read -r shared; do
  [ -f "$shared" ] || continue
  nm -D -P --defined-only "$shared" 2>/dev/null | awk -v lib="$shared" '{sub(/@.*/, "", $1); print $1 "\t" lib}'
done >>"$work/defined"

# A reference is a fault when some library defines the symbol but neither the
# library itself nor any it links does.
awk -F'\t' '
  FILENAME == ARGV[1] {
    name_of[$2] = $1
    for (i = 3; i <= NF; i++) if ($i != "") linked_file[$1, i] = $i
    count[$1] = NF
    next
  }
  FILENAME == ARGV[2] { defs[$1] = defs[$1] " " $2; next }
  {
    lib = $1; sym = $3
    if (!(sym in defs) || index(defs[sym], " system")) next
    if (!(lib in reach)) {
      reach[lib] = " " lib " "
      for (i = 3; i <= count[lib]; i++) if ((lib, i) in linked_file) {
        f = linked_file[lib, i]
        reach[lib] = reach[lib] (f in name_of ? name_of[f] : f) " "
      }
    }
    n = split(defs[sym], owners, " ")
    ok = 0
    for (k = 1; k <= n; k++) if (index(reach[lib], " " owners[k] " ")) { ok = 1; break }
    if (!ok) print lib "\t" $2 "\t" sym "\t" substr(defs[sym], 2)
  }' "$manifest" "$work/defined" "$work/needed" | sort -u >"$work/faults"

if [ ! -s "$work/faults" ]; then
  echo "check-link-layers: $checked libraries, each links what it calls"
  exit 0
fi
echo "check-link-layers: calls to libraries not linked (library(object): symbol, defined in):" >&2
while IFS=$'\t' read -r lib obj sym owners; do
  printf '  %s(%s): %s, defined in %s\n' "$lib" "$obj" "$(printf '%s' "$sym" | c++filt)" "$owners" >&2
done <"$work/faults"
echo "check-link-layers: $(wc -l <"$work/faults") references in $(cut -f1 "$work/faults" | sort -u | wc -l) libraries" >&2
exit 1
