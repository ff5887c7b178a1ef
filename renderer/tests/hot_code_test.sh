#!/usr/bin/env bash
# Every function the hot-code script names sits in the program's block the
# script puts it in, at a page boundary, in the script's order: a renamed or
# re-templated function would otherwise drop back into .text unnoticed and
# the block's cache placement would hang on unrelated code again.
# Usage: hot_code_test.sh <linker script> <program or library>...
set -euo pipefail
script=$1
shift
# "<block> <name prefix>" per input section the script names, in its order.
mapfile -t entries < <(awk '
  match($0, /^[ \t]*\.text\.[A-Za-z0-9_]+[ \t]*:/) { block = $1; sub(/:.*/, "", block) }
  block != "" && match($0, /\*\(\.text\.[^)*]+/) { print block, substr($0, RSTART + 8, RLENGTH - 8) }
  /^[ \t]*}/ && block != "" && !/\*\(/ { block = "" }' "$script")
mapfile -t blocks < <(printf '%s\n' "${entries[@]}" | awk '!seen[$1]++ { print $1 }')
for block in "${blocks[@]}"; do
  count=$(printf '%s\n' "${entries[@]}" | awk -v b="$block" '$1 == b' | wc -l)
  [ "$count" -ge 5 ] || { echo "only $count names read from $script for $block"; exit 1; }
done
[ "${#blocks[@]}" -ge 2 ] || { echo "only ${#blocks[@]} blocks read from $script"; exit 1; }
status=0
for binary in "$@"; do
  sections=$(readelf -SW "$binary" | sed 's/^ *\[ *[0-9]*\] *//')
  for block in "${blocks[@]}"; do
    read -r start size align < <(awk -v b="$block" '$1 == b { print $3, $5, $NF }' <<<"$sections") || true
    if [ -z "${start:-}" ]; then echo "$binary: no $block section"; status=1; continue; fi
    (( align % 4096 == 0 && 0x$start % 4096 == 0 )) || { echo "$binary: $block not page-aligned"; status=1; }
    # nm's addresses are 16 hex digits, so they compare as strings (the "x"
    # keeps awk from reading one such as 20e30 as a number).
    lo=$(printf '%016x' $((0x$start)))
    hi=$(printf '%016x' $((0x$start + 0x$size)))
    symbols=$(nm --defined-only "$binary" | awk -v lo=$lo -v hi=$hi '("x" $1) >= ("x" lo) && ("x" $1) < ("x" hi) { print $1, $NF }' | sort)
    last=
    while read -r _ p; do
      addr=$(awk -v p="$p" 'index($2, p) == 1 { print $1; exit }' <<<"$symbols")
      if [ -z "$addr" ]; then echo "$binary: $p is not in $block"; status=1; continue; fi
      if [[ ! "$addr" > "$last" ]]; then echo "$binary: $p is out of the script's order"; status=1; fi
      last=$addr
    done < <(printf '%s\n' "${entries[@]}" | awk -v b="$block" '$1 == b')
    unset start size align
  done
done
exit $status
