#!/bin/sh
# clothrun refuses, with exit 2 and no frame written, a scene it must not
# run: one past 1 MiB (a valid scene followed by comments), a folder, an
# empty text, one cut before its grid line and one that moves nothing (a
# deflector alone).
set -eu
clothrun=$1
scene=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$scene" "$work/oversized.scene"
head -c 1100000 /dev/zero | tr '\0' '#' >> "$work/oversized.scene"
mkdir "$work/folder.scene"
: > "$work/empty.scene"
grep -v '^grid\|^pin\|^stretch\|^bend' "$scene" > "$work/cut.scene"
printf 'frames 2\nplane 10 0 0 0\n' > "$work/still.scene"
failed=0
for name in oversized folder empty cut still; do
  status=0
  "$clothrun" "$work/$name.scene" "$work/out-$name" 2> "$work/$name.err" || status=$?
  if [ "$status" -ne 2 ]; then
    echo "$name: exit $status, not 2"
    failed=1
  elif [ -n "$(ls -A "$work/out-$name" 2>/dev/null)" ]; then
    echo "$name: frames written"
    failed=1
  elif [ ! -s "$work/$name.err" ]; then
    echo "$name: no message"
    failed=1
  fi
done
exit $failed
