#!/usr/bin/env bash
# Every function the pixel block's script names sits in the program's
# .text.pixel, at a page boundary, in the script's order: a renamed or
# re-templated function would otherwise drop back into .text unnoticed and
# the block's cache placement would hang on unrelated code again.
# Usage: pixel_hot_code_test.sh <linker script> <program or library>...
set -euo pipefail
script=$1
shift
mapfile -t patterns < <(grep -oE '\*\(\.text\.[^)*]+\*?\)' "$script" | sed -E 's/^\*\(\.text\.//; s/\*?\)$//')
[ "${#patterns[@]}" -ge 10 ] || { echo "only ${#patterns[@]} names read from $script"; exit 1; }
status=0
for binary in "$@"; do
  read -r start size align < <(readelf -SW "$binary" | sed 's/^ *\[ *[0-9]*\] *//' |
    awk '$1 == ".text.pixel" { print $3, $5, $NF }') || true
  if [ -z "${start:-}" ]; then echo "$binary: no .text.pixel section"; status=1; continue; fi
  (( align % 4096 == 0 && 0x$start % 4096 == 0 )) || { echo "$binary: .text.pixel not page-aligned"; status=1; }
  # nm's addresses are 16 hex digits, so they compare as strings (the "x"
  # keeps awk from reading one such as 20e30 as a number).
  lo=$(printf '%016x' $((0x$start)))
  hi=$(printf '%016x' $((0x$start + 0x$size)))
  symbols=$(nm --defined-only "$binary" | awk -v lo=$lo -v hi=$hi '("x" $1) >= ("x" lo) && ("x" $1) < ("x" hi) { print $1, $NF }' | sort)
  last=
  for p in "${patterns[@]}"; do
    addr=$(awk -v p="$p" 'index($2, p) == 1 { print $1; exit }' <<<"$symbols")
    if [ -z "$addr" ]; then echo "$binary: $p is not in .text.pixel"; status=1; continue; fi
    if [[ ! "$addr" > "$last" ]]; then echo "$binary: $p is out of the script's order"; status=1; fi
    last=$addr
  done
  unset start size align
done
exit $status
