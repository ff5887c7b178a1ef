// Polygon picking: each polygon goes through the engine's hit testing, so
// the answer matches what the engine draws with its camera, matrix and
// culling.
#include "animator/display/drawing/geometry_drawer.h"

namespace {

void SendPolygon(Engine3D::TriD_Engine* engine, const VertexList& vertices, const PolygonSet& polygons,
                 std::int32_t p) {
  const std::int32_t n = polygons.VertexCountOf(p);
  engine->BeginPick(n);
  // The pick has been started all the same, so the caller's closing call has its beginning, but no
  // vertices are sent.
  if (n > 4) return;
  const std::int32_t* c = polygons.IndicesOf(p);
  for (std::int32_t k = 0; k < n; ++k) {
    float v[3];
    vertices.GetFloat3(c[k], v);
    engine->Vertex3(v[0], v[1], v[2]);
  }
}

}  // namespace

// Returns the number of the nearest polygon hit, counted from 1, or 0 for none. hit may be null
// and is written only on a hit.
std::int32_t GeometryDrawer::PickPolygon(float x, float y, double hit[3]) {
  if (!vertices || !polygons) return 0;
  Engine3D::Fpoint2 point;
  point.Set(x, y);
  std::int32_t best = 0;
  float bestDepth = 0.0f;
  for (std::int32_t p = 0; p < polygons->PolygonCount(); ++p) {
    if (IsPolygonCulled(p)) continue;
    SendPolygon(engine, *vertices, *polygons, p);
    Engine3D::Fxyz at;
    float depth = 0.0f;
    if (!engine->EndPickPoint(point, at, depth)) continue;
    // Only a strictly smaller depth replaces the best: depths 0.5, 0.3 and 0.3 for the first three
    // polygons give 2.
    if (best != 0 && !(depth < bestDepth)) continue;
    best = p + 1;
    bestDepth = depth;
    if (hit) hit[0] = at.x, hit[1] = at.y, hit[2] = at.z;
  }
  return best;
}

std::int32_t GeometryDrawer::SelectPolygonsInRect(float left, float top, float right, float bottom, bool toggle) {
  if (!vertices || !polygons) return 0;
  // The conversion drops fractions, so 10.9 becomes 10.
  const FWRect rect{int(left), int(top), int(right), int(bottom)};
  std::int32_t met = 0;
  for (std::int32_t p = 0; p < polygons->PolygonCount(); ++p) {
    // Culled polygons keep their selection and are not counted.
    if (IsPolygonCulled(p)) continue;
    SendPolygon(engine, *vertices, *polygons, p);
    const bool inside = engine->EndPickRect(rect);
    std::uint32_t word = polygons->attributes[std::size_t(p)];
    if (inside) {
      ++met;
      // With toggle, polygons inside are flipped and those outside left alone; without it, those
      // inside are selected and those outside deselected. The result counts the polygons met, also
      // those a toggle has just deselected.
      word = toggle ? word ^ kPolygonSelected : word | kPolygonSelected;
    } else if (!toggle) {
      word &= ~kPolygonSelected;
    }
    polygons->SetFlags(p, word);
  }
  return met;
}
