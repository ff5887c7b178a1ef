#!/bin/sh
# Fetches the bunny mesh (npm package "bunny" 1.0.1, public domain), checks
# the tarball against its published sha1 and writes its positions and
# triangles as the benchmark's mesh file:
#   <vertex count> <triangle count>
#   x y z          (one line per vertex)
#   a b c          (one line per triangle, 0-based)
# Without npm or the registry it says so and leaves no file: the benchmark
# then runs its generated mesh only.
set -eu
out=$1
sha1=86383da45ab7a99571a5a572b7be0e3564815f9e
[ -s "$out" ] && exit 0
if ! command -v npm >/dev/null 2>&1 || ! command -v node >/dev/null 2>&1; then
  echo "fetch_bunny: npm or node is missing; the benchmark runs the generated mesh only"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work" "$out.part"' EXIT
if ! (cd "$work" && timeout 120 npm pack bunny@1.0.1 >/dev/null 2>&1); then
  echo "fetch_bunny: the npm registry cannot be reached; the benchmark runs the generated mesh only"
  exit 0
fi
if [ "$(sha1sum "$work/bunny-1.0.1.tgz" | cut -d' ' -f1)" != "$sha1" ]; then
  echo "fetch_bunny: bunny-1.0.1.tgz does not have the published checksum; not used" >&2
  exit 1
fi
tar -xzf "$work/bunny-1.0.1.tgz" -C "$work" package/index.js
# The package's arrays are read as data, never run.
node -e '
const fs = require("fs");
const arrays = {};
for (const line of fs.readFileSync(process.argv[1], "utf8").split("\n")) {
  const m = line.match(/^exports\.(positions|cells)=(\[.*\]);?\s*$/);
  if (m) arrays[m[1]] = JSON.parse(m[2]);
}
const { positions, cells } = arrays;
if (!positions || !cells) throw new Error("no positions or cells");
const lines = [positions.length + " " + cells.length];
for (const p of positions) lines.push(p.join(" "));
for (const c of cells) lines.push(c.join(" "));
fs.writeFileSync(process.argv[2], lines.join("\n") + "\n");
' "$work/package/index.js" "$out.part"
mv "$out.part" "$out"
echo "fetch_bunny: wrote $out"
