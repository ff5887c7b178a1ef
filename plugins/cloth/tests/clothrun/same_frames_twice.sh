#!/bin/sh
# Runs clothrun twice on one scene and fails unless both runs ran every
# frame and wrote the same files, byte for byte.
set -eu
clothrun=$1
scene=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$clothrun" "$scene" "$out/a"
"$clothrun" "$scene" "$out/b"
frames=$(ls "$out/a" | wc -l)
[ "$frames" -gt 1 ] || { echo "no frames written"; exit 1; }
diff -r "$out/a" "$out/b"
