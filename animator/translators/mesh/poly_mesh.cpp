/*
 * Provides the basic operations on a PolyMesh: filling it from raw arrays, validating,
 * transforming, measuring, appending, extracting and removing facets. A map has its own values and
 * one map facet per mesh facet, so code that adds, drops or reverses facets must do the same to
 * the maps. MeshAddVertices and MeshAddFacet supply vertices, facets and map values, but the map
 * facets come from MeshMapsFollowFacets, which has to run after the facets are in. The edge table
 * holds indices and is cleared when facets are appended or removed.
 */
#include "animator/translators/mesh/poly_mesh.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "animator/translators/mesh/mesh_vector.h"

namespace {

MeshPoint3 Position(const PolyMesh& mesh, int vertex) {
  const MeshVertex& v = mesh.vertices[vertex];
  return {v.x, v.y, v.z};
}

template <class V>
void AppendValues(MapList<V>& list, int slot, int count, const V* values) {
  MeshMap<V>& map = MeshMapSlot(list, slot);
  if (map.values.capacity() < map.values.size() + count)
    map.values.reserve(std::max<std::size_t>(map.values.size() + count, 1024));
  map.values.insert(map.values.end(), values, values + count);
}

// In a point map the filler is the vertex position, whichever slot it is; weights get 0 and colors
// opaque white.
template <class V>
V FillerValue(const PolyMesh& mesh, int vertex);
template <>
MeshPoint3 FillerValue<MeshPoint3>(const PolyMesh& mesh, int vertex) {
  return Position(mesh, vertex);
}
template <>
float FillerValue<float>(const PolyMesh&, int) {
  return 0.0f;
}
template <>
std::uint32_t FillerValue<std::uint32_t>(const PolyMesh&, int) {
  return kOpaqueWhite;
}

// Map facets that follow the given mesh facets, offset into the values.
MapFacet FollowingFacet(const MeshFacet& f, int offset) {
  // Copies the four slots whatever the count, so unused ones hold leftovers: {0,1,2,-1} with
  // offset 10 becomes {10,11,12,9}. Readers have to go by count.
  MapFacet m;
  m.count = f.count;
  for (int k = 0; k < 4; ++k) m.idx[k] = f.v[k] + offset;
  return m;
}

// Runs after the facets and vertices of other are already in mesh, which is why the former counts
// are passed in. A slot that one side lacks is filled for that side, so the map still has a facet
// per mesh facet.
template <class V>
void AppendMapList(PolyMesh& mesh, MapList<V>& mine, const MapList<V>& theirs, const PolyMesh& other, int formerFacets,
                   int formerVertices) {
  const std::size_t slots = std::max(mine.size(), theirs.size());
  if (mine.size() < slots) mine.resize(slots);
  for (std::size_t s = 0; s < slots; ++s) {
    const MeshMap<V>* o = s < theirs.size() ? theirs[s].get() : nullptr;
    MeshMap<V>* m = mine[s].get();
    if (!m && !o) continue;
    if (!m) {
      // Only the other has it: fillers for this record's former facets.
      mine[s] = std::make_unique<MeshMap<V>>();
      m = mine[s].get();
      for (int i = 0; i < formerFacets; ++i) m->facets.push_back(FollowingFacet(mesh.facets[i], 0));
      for (int i = 0; i < formerVertices; ++i) m->values.push_back(FillerValue<V>(mesh, i));
    }
    const int offset = static_cast<int>(m->values.size());
    if (o) {
      m->values.insert(m->values.end(), o->values.begin(), o->values.end());
      for (MapFacet f : o->facets) {
        for (int k = 0; k < f.count && k < 4; ++k) f.idx[k] += offset;
        m->facets.push_back(f);
      }
    } else {
      for (int i = 0; i < other.VertexCount(); ++i) m->values.push_back(FillerValue<V>(other, i));
      for (const MeshFacet& f : other.facets) m->facets.push_back(FollowingFacet(f, offset));
    }
  }
}

template <class V>
void CopyMapList(MapList<V>& to, const MapList<V>& from) {
  to.clear();
  // The lists own their maps through unique_ptr, so the maps are cloned. Empty slots are kept
  // because the slot number tells what a map is for.
  for (const auto& m : from) to.push_back(m ? std::make_unique<MeshMap<V>>(*m) : nullptr);
}

template <class V>
void ExtractMapList(MapList<V>& to, const MapList<V>& from, const std::vector<int>& selected) {
  to.clear();
  to.resize(from.size());
  for (std::size_t s = 0; s < from.size(); ++s) {
    if (!from[s]) continue;
    const MeshMap<V>& src = *from[s];
    auto out = std::make_unique<MeshMap<V>>();
    // std::map iterates by key, so values keep their old order: used indices 7, 3 and 9 become 1,
    // 0 and 2.
    std::map<int, int> renumber;
    for (int f : selected) {
      const MapFacet& mf = src.facets.at(f);
      for (int k = 0; k < mf.count && k < 4; ++k) renumber[mf.idx[k]] = 0;
    }
    int next = 0;
    for (auto& [old, fresh] : renumber) {
      fresh = next++;
      out->values.push_back(src.values.at(old));
    }
    for (int f : selected) {
      MapFacet mf = src.facets.at(f);
      for (int k = 0; k < mf.count && k < 4; ++k) mf.idx[k] = renumber[mf.idx[k]];
      out->facets.push_back(mf);
    }
    to[s] = std::move(out);
  }
}

// Quiet mode stops at the first fault and answers 1; verbose mode prints the faults and goes on.
// The return value is thus a full count only when verbose.
template <class V>
int ValidateMapList(const PolyMesh& mesh, const MapList<V>& list, const char* tag, bool verbose) {
  int total = 0;
  for (std::size_t s = 0; s < list.size(); ++s) {
    if (!list[s]) continue;
    const MeshMap<V>& map = *list[s];
    int faults = 0;
    if (map.facets.size() != mesh.facets.size()) {
      if (!verbose) return 1;
      std::printf("%s wrong facets count %ld (%ld)\n", tag, static_cast<long>(map.facets.size()),
                  static_cast<long>(mesh.facets.size()));
      ++faults;
    }
    for (std::size_t i = 0; i < map.facets.size(); ++i) {
      const MapFacet& f = map.facets[i];
      if (f.count < 1 || f.count > 4) {
        if (!verbose) return 1;
        std::printf("facet[%ld] invalid ver count %ld\n", static_cast<long>(i), static_cast<long>(f.count));
        ++faults;
        continue;
      }
      for (int k = 0; k < f.count; ++k) {
        if (f.idx[k] < 0 || f.idx[k] >= static_cast<int>(map.values.size())) {
          if (!verbose) return 1;
          std::printf("facet[%ld] invalid ver index[%ld] (%ld >= %ld)\n", static_cast<long>(i), static_cast<long>(k),
                      static_cast<long>(f.idx[k]), static_cast<long>(map.values.size()));
          ++faults;
        }
      }
    }
    if (faults) {
      char label[64];
      std::snprintf(label, sizeof label, "%s %ld", tag, static_cast<long>(s));
      std::printf("%s ", label);
      std::printf("%d errors\n", faults);
    }
    total += faults;
  }
  return total;
}

}  // namespace

// Alpha goes in the low byte and blue in the high one: a=255, r=1, g=2, b=3 packs to 0x030201FF.
std::uint32_t PackColor(const BabelLib::Bab_ARGB& c) {
  return static_cast<std::uint32_t>(c.a) | static_cast<std::uint32_t>(c.r) << 8 |
         static_cast<std::uint32_t>(c.g) << 16 | static_cast<std::uint32_t>(c.b) << 24;
}

BabelLib::Bab_ARGB UnpackColor(std::uint32_t p) {
  return {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p >> 16),
          static_cast<std::uint8_t>(p >> 24)};
}

// Null arrays are skipped and nothing is filled in for them, so value i matches vertex i only if
// an array is passed with every batch. No map facets are made here.
void MeshAddVertices(PolyMesh& mesh, int count, const TW_Point3<float>* positions, const TW_Point3<float>* normals,
                     const TW_Point3<float>* texCoords, const TW_Point3<float>* auxPoints,
                     const BabelLib::Bab_ARGB* colors) {
  if (count <= 0) return;
  if (count > 16) mesh.vertices.reserve(mesh.vertices.size() + count);
  for (int i = 0; i < count; ++i) mesh.vertices.push_back({0, positions[i].x, positions[i].y, positions[i].z});
  const auto points = [&](int slot, const TW_Point3<float>* values) {
    if (!values) return;
    std::vector<MeshPoint3> v(count);
    for (int i = 0; i < count; ++i) v[i] = {values[i].x, values[i].y, values[i].z};
    AppendValues(mesh.pointMaps, slot, count, v.data());
  };
  points(kNormalSlot, normals);
  points(kTexCoordSlot, texCoords);
  points(kAuxPointSlot, auxPoints);
  if (colors) {
    std::vector<std::uint32_t> c(count);
    for (int i = 0; i < count; ++i) c[i] = PackColor(colors[i]);
    AppendValues(mesh.colorMaps, 0, count, c.data());
  }
}

// Answers how many facets were added. Bits 0 to 3 of flags drop facets of 1 to 4 corners, 0x10
// splits quads and 0x20 reverses the halves of a split quad. The drop test comes first, so flags
// 0x18 drops a quad instead of splitting it. Indices are not checked here; MeshValidate does that.
int MeshAddFacet(PolyMesh& mesh, int count, const std::int32_t* indices, std::uint32_t color, int material,
                 std::uint32_t flags) {
  if (count < 1 || count > 4) return 0;
  if (flags & (1u << (count - 1))) return 0;
  MeshFacet f;
  f.color = color;
  f.material = material;
  if (count == 4 && (flags & 0x10)) {
    const bool reversed = flags & 0x20;
    const std::int32_t c0 = indices[0], c1 = indices[1], c2 = indices[2], c3 = indices[3];
    // The halves share the diagonal c0 to c2, the one MeshFacetArea also uses. Reversed, they
    // become {c2,c1,c0} and {c0,c3,c2}.
    const std::int32_t a[2][3] = {{c0, c1, c2}, {c2, c3, c0}};
    for (const auto& t : a) {
      f.count = 3;
      f.v[0] = reversed ? t[2] : t[0];
      f.v[1] = t[1];
      f.v[2] = reversed ? t[0] : t[2];
      f.v[3] = -1;
      mesh.facets.push_back(f);
    }
    return 2;
  }
  f.count = count;
  for (int k = 0; k < count; ++k) f.v[k] = indices[k];
  mesh.facets.push_back(f);
  return 1;
}

int MeshValidate(const PolyMesh& mesh, const char* label, bool verbose) {
  if (verbose) {
    if (label) std::printf("%s (%ld vertices)\n", label, static_cast<long>(mesh.vertices.size()));
  }
  int faults = 0;
  for (std::size_t i = 0; i < mesh.facets.size(); ++i) {
    const MeshFacet& f = mesh.facets[i];
    if (f.count < 1 || f.count > 4) {
      if (!verbose) return 1;
      std::printf("facet[%ld] invalid ver count %d\n", static_cast<long>(i), f.count);
      ++faults;
      continue;
    }
    for (int k = 0; k < f.count; ++k) {
      if (f.v[k] < 0 || f.v[k] >= mesh.VertexCount()) {
        if (!verbose) return 1;
        std::printf("facet[%ld] invalid ver index[%ld] (%d)\n", static_cast<long>(i), static_cast<long>(k), f.v[k]);
        ++faults;
      }
    }
  }
  if (verbose) {
    if (faults)
      std::printf("%d errors\n", faults);
    else
      std::printf("no errors\n");
  }
  return faults;
}

int MeshValidateMaps(const PolyMesh& mesh, const char* label, bool verbose) {
  if (verbose) std::printf("%s\n", label ? label : "");
  const int p = ValidateMapList(mesh, mesh.pointMaps, "PMap", verbose);
  if (!verbose && p) return 1;
  const int w = ValidateMapList(mesh, mesh.weightMaps, "WMap", verbose);
  if (!verbose && w) return 1;
  const int c = ValidateMapList(mesh, mesh.colorMaps, "CMap", verbose);
  if (!verbose) return c ? 1 : 0;
  return p + w + c;
}

// The kAuxPointSlot values scale with the positions; normals and texture coordinates are left as
// they are.
void MeshScale(PolyMesh& mesh, float factor) {
  for (MeshVertex& v : mesh.vertices) {
    v.x *= factor;
    v.y *= factor;
    v.z *= factor;
  }
  if (mesh.pointMaps.size() > kAuxPointSlot && mesh.pointMaps[kAuxPointSlot])
    for (MeshPoint3& p : mesh.pointMaps[kAuxPointSlot]->values) p = Mul3(p, factor);
}

namespace {

template <class F>
void ForPositionsAndDirections(PolyMesh& mesh, F&& f) {
  for (MeshVertex& v : mesh.vertices) {
    MeshPoint3 p{v.x, v.y, v.z};
    f(p);
    v.x = p[0];
    v.y = p[1];
    v.z = p[2];
  }
  for (int slot : {kNormalSlot, kAuxPointSlot})
    if (static_cast<int>(mesh.pointMaps.size()) > slot && mesh.pointMaps[slot])
      for (MeshPoint3& p : mesh.pointMaps[slot]->values) f(p);
}

}  // namespace

// A mirror changes which side a facet's corner order faces, and the corners are not touched here;
// MeshReverseFacets can restore the facing.
void MeshFlipAxis(PolyMesh& mesh, int axis) {
  if (axis < 0 || axis > 2) return;
  ForPositionsAndDirections(mesh, [axis](MeshPoint3& p) { p[axis] = -p[axis]; });
}

// Modes 1, 2 and 3 swap x with y, y with z and x with z; other modes do nothing. Swapping two axes
// is a mirror as well, so the corner order faces the other way afterwards.
void MeshExchangeAxes(PolyMesh& mesh, int mode) {
  int a, b;
  switch (mode) {
    case 1: a = 0, b = 1; break;
    case 2: a = 1, b = 2; break;
    case 3: a = 0, b = 2; break;
    default: return;
  }
  ForPositionsAndDirections(mesh, [a, b](MeshPoint3& p) { std::swap(p[a], p[b]); });
}

void MeshTranslateVertices(PolyMesh& mesh, const MeshPoint3& offset) {
  for (MeshVertex& v : mesh.vertices) {
    v.x += offset[0];
    v.y += offset[1];
    v.z += offset[2];
  }
}

void MeshReverseFacetCorners(MeshFacet& f) {
  const int n = std::clamp(f.count, 0, 4);
  std::reverse(f.v, f.v + n);
  // Slot e[k] is the edge from corner k to k + 1. Reversing triangle v0,v1,v2 puts v2,v1 first,
  // which was e[1], while the closing edge keeps its slot. In a quad e[1] and e[3] stay.
  if (n == 3) std::swap(f.e[0], f.e[1]);
  if (n == 4) std::swap(f.e[0], f.e[2]);
}

void MapFacetReverse(MapFacet& f) { std::reverse(f.idx, f.idx + std::clamp(f.count, 0, 4)); }

// A nonzero mask entry reverses that facet, and a null mask reverses the whole mesh. The maps are
// reversed along with it so that map corner k still belongs to facet corner k.
void MeshReverseFacets(PolyMesh& mesh, const std::vector<int>* mask) {
  if (mask && mask->size() < mesh.facets.size()) throw std::out_of_range("MeshReverseFacets: short mask");
  for (std::size_t i = 0; i < mesh.facets.size(); ++i) {
    if (mask && !(*mask)[i]) continue;
    MeshReverseFacetCorners(mesh.facets[i]);
    ForEachMap(mesh, [i](auto& map) {
      if (i < map.facets.size()) MapFacetReverse(map.facets[i]);
    });
  }
}

// Crosses the edge into the corner with the edge out of it: (0,0,0), (1,0,0), (1,1,0) gives
// (0,0,1) at the middle corner. The answer is false for edges too short to normalise or lying in
// one line, and out must not be used then.
bool MeshCornerNormal(const PolyMesh& mesh, int facet, int corner, MeshPoint3& out) {
  const MeshFacet& f = mesh.facets[facet];
  const int n = f.count;
  if (n < 3) return false;
  const MeshPoint3 p = Position(mesh, f.v[(corner + n - 1) % n]);
  const MeshPoint3 c = Position(mesh, f.v[corner % n]);
  const MeshPoint3 q = Position(mesh, f.v[(corner + 1) % n]);
  MeshPoint3 a = Sub3(c, p), b = Sub3(q, c);
  if (!Normalize3(a) || !Normalize3(b)) return false;
  out = Cross3(a, b);
  return Normalize3(out);
}

// Corners 1 and 3 are the tips of the triangles on either side of the diagonal 0 to 2, so a bent
// quad gets the mean direction. When nothing usable comes out, for example because the two cancel,
// the answer is (0,0,-1), so callers get a unit vector either way.
void MeshFacetNormalSum(const PolyMesh& mesh, int facet, MeshPoint3& out) {
  const MeshFacet& f = mesh.facets[facet];
  MeshPoint3 n1, n3;
  const bool has1 = f.count >= 3 && MeshCornerNormal(mesh, facet, 1, n1);
  const bool has3 = f.count == 4 && MeshCornerNormal(mesh, facet, 3, n3);
  if (has1 && has3) {
    out = Add3(n1, n3);
    if (Normalize3(out)) return;
  } else if (has1) {
    out = n1;
    return;
  } else if (has3) {
    out = n3;
    return;
  }
  out = {0, 0, -1};
}

float MeshFacetArea(const PolyMesh& mesh, int facet) {
  const MeshFacet& f = mesh.facets[facet];
  if (f.count < 3) return 0;
  const MeshPoint3 p0 = Position(mesh, f.v[0]), p1 = Position(mesh, f.v[1]), p2 = Position(mesh, f.v[2]);
  float area = 0.5f * Length3(Cross3(Sub3(p1, p0), Sub3(p2, p0)));
  if (f.count == 4) {
    const MeshPoint3 p3 = Position(mesh, f.v[3]);
    area += 0.5f * Length3(Cross3(Sub3(p2, p3), Sub3(p0, p3)));
  }
  return area;
}

void MeshProjectedAreas(const PolyMesh& mesh, float out[6]) {
  std::fill(out, out + 6, 0.0f);
  for (int i = 0; i < mesh.FacetCount(); ++i) {
    MeshPoint3 n;
    MeshFacetNormalSum(mesh, i, n);
    const float a = MeshFacetArea(mesh, i);
    // out holds the positive and negative side of x, y and z in turn: a facet of area 2 with
    // normal (0,0,-1) adds 2 to out[5].
    for (int k = 0; k < 3; ++k) (n[k] >= 0 ? out[2 * k] : out[2 * k + 1]) += a * std::fabs(n[k]);
  }
}

float MeshProjectedArea(const PolyMesh& mesh, const MeshPoint3& d) {
  float s[6];
  MeshProjectedAreas(mesh, s);
  // A closed surface is counted from both sides, hence the half: a unit cube has six sums of 1,
  // and d = (0,0,1) gives 1. The largest axis term counts, not their sum.
  return 0.5f * std::max({d[0] * (s[0] + s[1]), d[1] * (s[2] + s[3]), d[2] * (s[4] + s[5])});
}

void MeshFacetNormals(const PolyMesh& mesh, std::vector<MeshPoint3>& list) {
  list.resize(mesh.facets.size());
  for (int i = 0; i < mesh.FacetCount(); ++i) MeshFacetNormalSum(mesh, i, list[i]);
}

// Both directions point away from the corner, so a square corner gives 0 and a thin spike nears 1.
// Degenerate corners also answer 1, which MeshCornerWeight turns into its lowest weight, 0.1.
float MeshCornerCosine(const PolyMesh& mesh, int facet, int corner) {
  const MeshFacet& f = mesh.facets[facet];
  const int n = f.count;
  if (n < 3) return 1.0f;
  const MeshPoint3 c = Position(mesh, f.v[corner]);
  MeshPoint3 a = Sub3(Position(mesh, f.v[(corner + n - 1) % n]), c);
  MeshPoint3 b = Sub3(Position(mesh, f.v[(corner + 1) % n]), c);
  if (!Normalize3(a) || !Normalize3(b)) return 1.0f;
  return Dot3(a, b);
}

float MeshCornerWeight(const PolyMesh& mesh, int facet, int corner) {
  return std::clamp(1.0f - MeshCornerCosine(mesh, facet, corner), 0.1f, 0.9f);
}

int MeshFacetCornerOf(const MeshFacet& f, int vertex) {
  for (int k = 0; k < f.count && k < 4; ++k)
    if (f.v[k] == vertex) return k;
  return -1;
}

void MeshMapsFollowFacets(PolyMesh& mesh) {
  ForEachMap(mesh, [&mesh](auto& map) {
    map.facets.clear();
    for (const MeshFacet& f : mesh.facets) map.facets.push_back(FollowingFacet(f, 0));
  });
}

// Drops a map already in the slot, so references to the old one become invalid. In the new map
// value i belongs to vertex i.
PointMap& MeshMakePointMap(PolyMesh& mesh, int slot, bool withPositions) {
  if (static_cast<int>(mesh.pointMaps.size()) > slot) mesh.pointMaps[slot].reset();
  PointMap& map = MeshMapSlot(mesh.pointMaps, slot);
  for (const MeshFacet& f : mesh.facets) map.facets.push_back(FollowingFacet(f, 0));
  map.values.assign(mesh.vertices.size(), MeshPoint3{0, 0, 0});
  if (withPositions)
    for (int i = 0; i < mesh.VertexCount(); ++i) map.values[i] = Position(mesh, i);
  return map;
}

// other must be a different mesh, since its facets are read while those of mesh grow. The former
// vertex count shifts its corners: with 4 vertices in mesh, corner index 1 becomes 5.
void MeshAppend(PolyMesh& mesh, const PolyMesh& other) {
  const int formerFacets = mesh.FacetCount();
  const int formerVertices = mesh.VertexCount();
  for (MeshFacet f : other.facets) {
    for (int k = 0; k < f.count && k < 4; ++k) f.v[k] += formerVertices;
    mesh.facets.push_back(f);
  }
  mesh.vertices.insert(mesh.vertices.end(), other.vertices.begin(), other.vertices.end());
  AppendMapList(mesh, mesh.pointMaps, other.pointMaps, other, formerFacets, formerVertices);
  AppendMapList(mesh, mesh.weightMaps, other.weightMaps, other, formerFacets, formerVertices);
  AppendMapList(mesh, mesh.colorMaps, other.colorMaps, other, formerFacets, formerVertices);
  mesh.edges.clear();
}

// Marks what it takes, so repeated calls over pieces or materials hand out a facet once, and
// MeshRemoveMarkedFacets can delete them afterwards. An absent piece or material does not filter.
// With nothing selected it answers 0 and leaves target as it was. The copies carry the mark and
// their old edge slots, so target needs its own MeshBuildEdges before edges are used.
int MeshExtractFacets(PolyMesh& mesh, std::optional<int> piece, std::optional<int> material,
                      const std::vector<int>* pieceOfFacet, PolyMesh& target) {
  if (pieceOfFacet && pieceOfFacet->size() != mesh.facets.size()) {
    pieceOfFacet = nullptr;
    piece.reset();
  }
  if (!pieceOfFacet) piece.reset();
  std::vector<int> selected;
  for (int i = 0; i < mesh.FacetCount(); ++i) {
    MeshFacet& f = mesh.facets[i];
    if (f.flags & kFacetMarked) continue;
    if (material && f.material != *material) continue;
    if (piece && (*pieceOfFacet)[i] != *piece) continue;
    f.flags |= kFacetMarked;
    selected.push_back(i);
  }
  if (selected.empty()) return 0;
  MeshAssign(target, PolyMesh{});
  std::map<int, int> renumber;
  for (int i : selected)
    for (int k = 0; k < mesh.facets[i].count; ++k) renumber[mesh.facets[i].v[k]] = 0;
  int next = 0;
  for (auto& [old, fresh] : renumber) {
    fresh = next++;
    MeshVertex v = mesh.vertices.at(old);
    target.vertices.push_back(v);
  }
  for (int i : selected) {
    MeshFacet f = mesh.facets[i];
    for (int k = 0; k < f.count; ++k) f.v[k] = renumber[f.v[k]];
    target.facets.push_back(f);
  }
  ExtractMapList(target.pointMaps, mesh.pointMaps, selected);
  ExtractMapList(target.weightMaps, mesh.weightMaps, selected);
  ExtractMapList(target.colorMaps, mesh.colorMaps, selected);
  return static_cast<int>(selected.size());
}

void MeshAssign(PolyMesh& mesh, const PolyMesh& other) {
  // CopyMapList clears its destination first, so assigning a mesh to itself would lose the maps.
  if (&mesh == &other) return;
  mesh.word = other.word;
  mesh.facets = other.facets;
  mesh.vertices = other.vertices;
  mesh.edges = other.edges;
  CopyMapList(mesh.pointMaps, other.pointMaps);
  CopyMapList(mesh.weightMaps, other.weightMaps);
  CopyMapList(mesh.colorMaps, other.colorMaps);
  mesh.frame = other.frame;
}

void SortedDistinct(const std::vector<int>& input, std::vector<int>& list) {
  list = input;
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
}

void MeshMaterials(const PolyMesh& mesh, std::vector<int>& list) {
  std::vector<int> all;
  for (const MeshFacet& f : mesh.facets) all.push_back(f.material);
  SortedDistinct(all, list);
}

// Vertices and map values left without a facet stay in the mesh until MeshRemoveOrphans.
int MeshRemoveMarkedFacets(PolyMesh& mesh) {
  int removed = 0;
  for (const MeshFacet& f : mesh.facets) removed += (f.flags & kFacetMarked) ? 1 : 0;
  if (!removed) return 0;
  // The maps go first because they look up the marks by facet index, and erasing the facets shifts
  // those indices.
  ForEachMap(mesh, [&mesh](auto& map) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < map.facets.size(); ++i)
      if (i >= mesh.facets.size() || !(mesh.facets[i].flags & kFacetMarked)) map.facets[out++] = map.facets[i];
    map.facets.resize(out);
  });
  std::erase_if(mesh.facets, [](const MeshFacet& f) { return (f.flags & kFacetMarked) != 0; });
  mesh.edges.clear();
  return removed;
}
