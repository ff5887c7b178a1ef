// The teapot: the Newell patches tessellated on an n x n grid each, the
// corners that meet given one averaged normal, equal positions sent once.
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "plugins/shapes/source/shape_build.h"
#include "plugins/shapes/source/shape_teapot.h"

namespace {

constexpr int kBuckets = 10000;

// At t = 0 and t = 1 the other weights are exactly zero, so the curve ends on p0 and p3
// themselves.
P3 BezierCubic(P3 p0, P3 p1, P3 p2, P3 p3, double t) {
  const double s = 1.0 - t;
  return (s * s * s) * p0 + (3.0 * t * s * s) * p1 + (3.0 * t * t * s) * p2 + (t * t * t) * p3;
}

// Each group of four indices gives a curve evaluated at u; the four results are the control points
// of a curve evaluated at v.
P3 BezierPatchPoint(const P3 (&control)[kTeapotPointCount + 1], int patch, double u, double v) {
  const std::int16_t* index = kTeapotPatches[patch];
  P3 rows[4];
  for (int r = 0; r < 4; ++r)
    rows[r] = BezierCubic(control[index[4 * r]], control[index[4 * r + 1]], control[index[4 * r + 2]],
                          control[index[4 * r + 3]], u);
  return BezierCubic(rows[0], rows[1], rows[2], rows[3], v);
}

// The normals stay zero until Smooth fills them; second holds the texture coordinates or a copy of
// the position.
struct TeapotPolygon {
  int count;
  P3 corner[4], normal[4], second[4];
  P3 faceNormal;
};

// The links are indices into the entries block, with -1 ending a chain.
struct CornerEntry {
  std::int32_t polygon, corner, state, next;  // state: 0 new, 1 marked, 2 done
};

// The corner entries by bucket of their rounded position, so that the
// search for meeting corners stays among near ones.
struct NormalSmoother {
  // Every head must be -1 and both counts 0 before the first AddPolygon. The two blocks belong to
  // BuildTeapot and need room for one polygon and four entries per call, as nothing here checks
  // the limit.
  std::int32_t heads[kBuckets];
  TeapotPolygon* polygons;
  CornerEntry* entries;
  std::int32_t polygonCount, entryCount;
};

double Cut(double w) { return std::trunc(w * 10000.0) / 10000.0; }

// The position (0.5, 0, 0.25) gives 1.5 + 1.75 = 3.25, then 32500, and so bucket 2500. Mirrored
// and unrelated positions can share a bucket, which is why Smooth still compares coordinates.
int BucketOf(P3 p) {
  const double sum = 3.0 * Cut(std::fabs(p.x)) + 5.0 * Cut(std::fabs(p.y)) + 7.0 * Cut(std::fabs(p.z));
  const auto key = static_cast<std::int64_t>(std::trunc(sum * 10000.0)) % kBuckets;
  return static_cast<int>(key < 0 ? -key : key);
}

void AddPolygon(NormalSmoother& s, const P3 (&corners)[4], const P3 (&seconds)[4]) {
  TeapotPolygon& poly = s.polygons[s.polygonCount];
  poly.count = 4;
  P3 n{0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    poly.corner[i] = corners[i];
    poly.second[i] = seconds[i];
    poly.normal[i] = {0, 0, 0};
    const P3 c = corners[i], d = corners[(i + 1) % 4];
    // This sum points to the side from which the corners turn clockwise: the unit square (0,0),
    // (1,0), (1,1), (0,1) in the xy plane gives z = -2. It also works when two corners of a quad
    // coincide.
    n.x += (d.y - c.y) * (d.z + c.z);
    n.y += (d.z - c.z) * (d.x + c.x);
    n.z += (d.y + c.y) * (d.x - c.x);
    const int bucket = BucketOf(c);
    // The new entry becomes the head of its chain and links to the former head, so the old head
    // must be read before it is replaced.
    s.entries[s.entryCount] = {s.polygonCount, i, 0, s.heads[bucket]};
    s.heads[bucket] = s.entryCount++;
  }
  // With y and z exchanged the patches turn clockwise seen from outside:
  // their Newell sum as it stands points out, and they are sent reversed.
  const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // Unit length makes each face count equally in the average, whatever its area; a face without
  // area stays zero and adds nothing.
  poly.faceNormal = length > 0 ? (1.0 / length) * n : n;
  ++s.polygonCount;
}

// Each round takes the first unfinished corner of a bucket, sums the face normals of the corners
// that meet it, and writes the result to the whole group.
void Smooth(NormalSmoother& s) {
  double low = 0, high = 0;
  for (int i = 0; i < s.polygonCount; ++i)
    for (int c = 0; c < 4; ++c) {
      const double z = s.polygons[i].corner[c].z;
      if ((i == 0 && c == 0) || z < low) low = z;
      if ((i == 0 && c == 0) || z > high) high = z;
    }
  // The measure is the extent in z, so the tolerance grows with the teapot's scale: an extent of 3
  // gives 0.003.
  const double tolerance = 0.001 * std::fabs(high - low);
  auto cornerOf = [&](const CornerEntry& e) { return s.polygons[e.polygon].corner[e.corner]; };
  for (int b = 0; b < kBuckets; ++b) {
    for (;;) {
      std::int32_t first = s.heads[b];
      while (first >= 0 && s.entries[first].state == 2) first = s.entries[first].next;
      if (first < 0) break;
      CornerEntry& e = s.entries[first];
      // Marked before the search, so that each round finishes at least this corner and the loop
      // ends even with a tolerance of zero, which matches nothing.
      e.state = 1;
      P3 sum = s.polygons[e.polygon].faceNormal;
      const P3 at = cornerOf(e);
      for (std::int32_t q = e.next; q >= 0; q = s.entries[q].next) {
        const P3 other = cornerOf(s.entries[q]);
        if (std::fabs(other.x - at.x) < tolerance && std::fabs(other.y - at.y) < tolerance &&
            std::fabs(other.z - at.z) < tolerance) {
          s.entries[q].state = 1;
          sum = sum + s.polygons[s.entries[q].polygon].faceNormal;
        }
      }
      const double length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
      if (length > 0) sum = (1.0 / length) * sum;
      // Faces back to back (the handle and spout of a coarse grid) cancel:
      // each corner then keeps its own face's normal.
      for (std::int32_t q = first; q >= 0; q = s.entries[q].next)
        if (s.entries[q].state == 1) {
          const TeapotPolygon& owner = s.polygons[s.entries[q].polygon];
          s.polygons[s.entries[q].polygon].normal[s.entries[q].corner] = length > 0 ? sum : owner.faceNormal;
          s.entries[q].state = 2;
        }
    }
  }
}

// Exact positions (0 and -0 alike) to the host's vertex numbers.
struct PositionKey {
  std::uint64_t x, y, z;
  bool operator==(const PositionKey&) const = default;
};
// Each step mixes in the hash so far, so the order of the coordinates matters; equal hashes of
// different positions are told apart by the key comparison.
struct PositionHash {
  std::size_t operator()(const PositionKey& k) const {
    std::uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
    h ^= k.y + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= k.z + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
  }
};
// Adding 0.0 turns -0.0 into +0.0, without which the two would differ in their bits.
PositionKey KeyOf(P3 p) {
  return {std::bit_cast<std::uint64_t>(p.x + 0.0), std::bit_cast<std::uint64_t>(p.y + 0.0),
          std::bit_cast<std::uint64_t>(p.z + 0.0)};
}

}  // namespace

// Each patch has n x n points and (n - 1) x (n - 1) quads: n = 4 gives 512 points, 288 quads and
// 1152 corner entries. There is no early return, so a failed allocation or a host error skips the
// remaining stages but still reaches the release at the end.
void BuildTeapot(double scale, int n) {
  const std::int64_t total = std::int64_t(kTeapotPatchCount) * n * n;
  const std::int64_t polygons = std::int64_t(kTeapotPatchCount) * (n - 1) * (n - 1);
  auto* positions = static_cast<P3*>(ShapeAlloc(total * std::int64_t(sizeof(P3))));
  auto* seconds = static_cast<P3*>(ShapeAlloc(total * std::int64_t(sizeof(P3))));
  auto* smoother = static_cast<NormalSmoother*>(ShapeAlloc(sizeof(NormalSmoother)));
  TeapotPolygon* polygonBlock = nullptr;
  CornerEntry* entryBlock = nullptr;
  if (smoother) {
    polygonBlock = static_cast<TeapotPolygon*>(ShapeAlloc(polygons * std::int64_t(sizeof(TeapotPolygon))));
    entryBlock = static_cast<CornerEntry*>(ShapeAlloc(4 * polygons * std::int64_t(sizeof(CornerEntry))));
  }
  const bool ready = positions && seconds && smoother && polygonBlock && entryBlock;
  if (ready) {
    ShapeProgressStart("Point", "Building Teapot", std::int32_t(total));
    ShapeProgress(0.0f, 0);
  }
  P3 control[kTeapotPointCount + 1];
  for (int i = 0; i <= kTeapotPointCount; ++i) {
    const float* q = kTeapotPoints[i];
    control[i] = {q[0] * scale, q[2] * scale, q[1] * scale};  // standing on the y axis
  }
  const bool uv = Params().textureCoords != 0;
  // The rows k and columns l count from 1: with n = 4, patch 1, k = 2, l = 3 is 16 + 4 + 2 = 22.
  auto at = [n](int patch, int k, int l) { return std::int64_t(patch) * n * n + std::int64_t(k - 1) * n + (l - 1); };
  auto step = [&](std::int64_t& done) {
    ++done;
    ShapeProgress(float(double(done) / double(total)), std::int32_t(done));
  };
  if (ready) {
    std::int64_t done = 0;
    for (int patch = 0; patch < kTeapotPatchCount && gShape.LastCallbackResult == 0; ++patch)
      for (int k = 1; k <= n && gShape.LastCallbackResult == 0; ++k) {
        // With n = 4 the values are 0, 1/3, 2/3 and 1.
        const double v = k == n ? 1.0 : double(k - 1) / double(n - 1);
        for (int l = 1; l <= n && gShape.LastCallbackResult == 0; ++l) {
          const double u = l == n ? 1.0 : double(l - 1) / double(n - 1);
          const std::int64_t i = at(patch, k, l);
          positions[i] = BezierPatchPoint(control, patch, u, v);
          // Without texture coordinates the position is stored instead, and its x and y are what
          // the vertex call later receives as u and v.
          seconds[i] = uv ? P3{double(float(u)), double(float(1.0 - v)), 0.0} : positions[i];
          step(done);
        }
      }
    ShapeProgress(1.0f, std::int32_t(total));
  }
  if (ready && gShape.LastCallbackResult == 0) {
    // The smoother is a plain block with no constructor run, so everything AddPolygon reads is set
    // here.
    for (int& head : smoother->heads) head = -1;
    smoother->polygons = polygonBlock;
    smoother->entries = entryBlock;
    smoother->polygonCount = smoother->entryCount = 0;
    std::int64_t done = 0;
    for (int patch = 0; patch < kTeapotPatchCount && gShape.LastCallbackResult == 0; ++patch)
      for (int k = 1; k <= n && gShape.LastCallbackResult == 0; ++k)
        for (int l = 1; l <= n && gShape.LastCallbackResult == 0; ++l) {
          // The first row and column close no quad but still count as a step, so this pass reaches
          // the same total as the first.
          if (k >= 2 && l >= 2) {
            // The corners go round the quad in order, as the normal sum in AddPolygon requires.
            const std::int64_t ids[4] = {at(patch, k - 1, l - 1), at(patch, k - 1, l), at(patch, k, l), at(patch, k, l - 1)};
            P3 corners[4], secondValues[4];
            for (int c = 0; c < 4; ++c) corners[c] = positions[ids[c]], secondValues[c] = seconds[ids[c]];
            AddPolygon(*smoother, corners, secondValues);
          }
          step(done);
        }
    ShapeProgress(1.0f, std::int32_t(total));
  }
  if (ready && gShape.LastCallbackResult == 0) {
    // All normals must be finished before sending, since a vertex goes out once, together with its
    // normal.
    Smooth(*smoother);
    const std::uint32_t colour = FaceColour();
    std::unordered_map<PositionKey, std::int32_t, PositionHash> sent;
    sent.reserve(std::size_t(total));
    for (int i = 0; i < smoother->polygonCount && gShape.LastCallbackResult == 0; ++i) {
      const TeapotPolygon& poly = smoother->polygons[i];
      std::int32_t ids[4];
      for (int c = 0; c < 4; ++c) {
        const int corner = c < poly.count ? c : poly.count - 1;
        const P3 p = poly.corner[corner];
        // The 0 only holds the place until the host's number replaces it. Later corners at the
        // same position reuse that number, and with it the first corner's normal and texture
        // coordinates.
        const auto [it, fresh] = sent.try_emplace(KeyOf(p), 0);
        if (fresh) {
          const P3 nn = poly.normal[corner], s = poly.second[corner];
          it->second = ShapeAddVertexUV(colour, p.x, p.y, p.z, nn.x, nn.y, nn.z, s.x, s.y);
        }
        ids[c] = it->second;
      }
      ShapeAddFace(colour, 4, ids[0], ids[3], ids[2], ids[1]);
    }
  }
  // Blocks go back in the reverse order of their allocation; those never obtained are null and
  // skipped.
  for (void* block : {static_cast<void*>(entryBlock), static_cast<void*>(polygonBlock), static_cast<void*>(smoother),
                      static_cast<void*>(seconds), static_cast<void*>(positions)})
    if (block) ShapeFree(block);
}
