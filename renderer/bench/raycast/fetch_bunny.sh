#!/usr/bin/env bash
# Fetches the Stanford bunny (npm package "bunny" 1.0.1) for the ray-cast
# benchmark and writes it as text into the given folder of the build tree:
#   bunny.txt: "V F", then V lines "x y z", then F lines "a b c".
# Nothing is committed; the benchmark stops and names this script without it.
set -euo pipefail
out=${1:?usage: fetch_bunny.sh <output folder>}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent bunny@1.0.1 >/dev/null && tar xzf bunny-1.0.1.tgz)
node -e '
const b = require(process.argv[1]);
const lines = [b.positions.length + " " + b.cells.length];
for (const p of b.positions) lines.push(p.join(" "));
for (const c of b.cells) lines.push(c.join(" "));
require("fs").writeFileSync(process.argv[2], lines.join("\n") + "\n");
' "$work/package" "$out/bunny.txt"
echo "wrote $out/bunny.txt"
