/*
 * Picks a drawing pass for a style code and supplies the state, culling and batching helpers for
 * the passes. Draw saves the engine's shading and cull modes, sets those of the style and hands on
 * the pass's answer, false meaning that an interrupt stopped it. The visibility helpers follow the
 * engine's current cull mode, except that silhouette styles test shared edges with a fixed one.
 * Primitive batches and the segment buffer share one index buffer and the batch counters, so one
 * must be flushed before the other starts.
 */
#include "animator/display/drawing/geometry_drawer.h"

#include <algorithm>
#include <new>

#include "animator/display/drawing/engine_guards.h"

using EFxyz = Engine3D::Fxyz;

namespace {

constexpr float kByteScale = 0.003921569f;  // the float nearest to 1/255

// Ends a shader material pass whichever way the drawing is left.
struct ShaderMaterialEnd {
  Engine3D::TriD_Engine* engine;
  ~ShaderMaterialEnd() { engine->EndShaderMaterial(); }
};

}  // namespace

GeometryDrawer::GeometryDrawer(Engine3D::TriD_Engine* engine_, bool useArrays_)
    : engine(engine_), useArrays(useArrays_) {
  if (engine) engine->SetDisplayListsEnabled(false);
}

// Leaves displayList, cullLines, interrupt, the base and current colours and the pending flag as
// they were. With keep, the engine's textures stay along with the projections. Needs an engine,
// although the constructor accepts null.
void GeometryDrawer::ResetKeepProjections(bool keep) {
  textureSourceA = textureSourceB = nullptr;
  resumeIndex = 0;
  region = nullptr;
  edges = nullptr;
  colours = nullptr;
  vertices = normals = faceNormals = nullptr;
  polygons = nullptr;
  polygonStride = 0;
  perPolygonColours = false;
  shadeBytes = nullptr;
  if (!keep) ClearProjections();
  engine->SetDisplayListsEnabled(false);
}

void GeometryDrawer::ClearProjections() {
  projections.clear();
  engine->ClearTextures();
}

// Answers the new record's number, counted from 1. The Set functions below write to the last
// record, so this call comes first.
std::int32_t GeometryDrawer::AppendProjection() {
  projections.emplace_back();
  return ProjectionCount();
}

namespace {

void FillProjection(std::vector<TextureProjection>& all, const Atlas::Matrix4& m, std::uint32_t flags, float p1,
                    float p2, float p3, std::int32_t kind) {
  // Without a record the call has no effect.
  if (all.empty()) return;
  TextureProjection& p = all.back();
  p.flags = flags, p.matrix = m, p.kind = kind;
  p.parameters[0] = p1, p.parameters[1] = p2, p.parameters[2] = p3;
}

}  // namespace

void GeometryDrawer::SetFlatProjection(const Atlas::Matrix4& m, std::uint32_t flags, float sx, float sy, float sz) {
  FillProjection(projections, m, flags, sx, sy, sz, 1);
}
void GeometryDrawer::SetSphericalProjection(const Atlas::Matrix4& m, std::uint32_t flags, float p1, float p2,
                                            float p3) {
  FillProjection(projections, m, flags, p1, p2, p3, 2);
}
void GeometryDrawer::SetCylindricalProjection(const Atlas::Matrix4& m, std::uint32_t flags, float p1, float p2) {
  FillProjection(projections, m, flags, p1, p2, 1.0f, 3);
}
void GeometryDrawer::SetCubicProjection(const Atlas::Matrix4& m, std::uint32_t flags, float p1, float p2, float p3) {
  FillProjection(projections, m, flags, p1, p2, p3, 4);
}
void GeometryDrawer::SetCameraProjection(const Atlas::Matrix4& m, std::uint32_t flags, float p1, float p2) {
  FillProjection(projections, m, flags, p1, p2, 0.0f, 5);
}

// Only the owner's flags and pairs return to their defaults; kind, matrix, attribute word and
// parameters keep their values.
void GeometryDrawer::ResetLastProjection() {
  if (projections.empty()) return;
  TextureProjection& p = projections.back();
  const TextureProjection defaults;
  p.firstFlag = defaults.firstFlag, p.secondFlag = defaults.secondFlag;
  std::copy(defaults.firstPair, defaults.firstPair + 2, p.firstPair);
  std::copy(defaults.secondPair, defaults.secondPair + 2, p.secondPair);
}

// The answer depends on the code alone, so true does not prove that a record existed to take the
// values.
bool GeometryDrawer::SetProjectionForMapCode(std::int32_t code, const Atlas::Matrix4& m, std::uint32_t flags,
                                             const float p[3], bool sphericalShader) {
  switch (code) {
    case 1: SetFlatProjection(m, flags, p[0], p[1], p[2]); return true;
    case 2: SetCylindricalProjection(m, flags, p[0], p[1]); return true;
    case 3:
    case 7:
    case 8: SetSphericalProjection(m, flags, p[0], p[1], p[2]); return true;
    case 4:
    case 9:
    case 1001: SetCubicProjection(m, flags, p[0], p[1], p[2]); return true;
    case 6: SetCameraProjection(m, flags, p[0], p[1]); return true;
    case 1000:
      if (sphericalShader)
        SetSphericalProjection(m, flags, p[0], p[1], p[2]);
      else
        SetCubicProjection(m, flags, p[0], p[1], p[2]);
      return true;
    default: return false;
  }
}

bool GeometryDrawer::CheckInterrupt() { return !Interrupted(); }

bool GeometryDrawer::Draw(std::int32_t style) {
  // Both guards restore the modes after the chosen pass has returned, so the switch below may set
  // them freely.
  ShadingModeGuard shading(engine);
  CullModeGuard cull(engine);
  switch (style) {
    case 2:
    case 2002:
      // With an edge table, IsEdgeHidden finds the silhouette by its own facing test, so engine
      // culling is off; without one, outlines are drawn under cull mode 1.
      engine->SetCullMode(edges ? 0 : 1);
      engine->SetShadingMode(0);
      break;
    case 5:
      engine->SetCullMode(edges ? 0 : 1);
      engine->SetShadingMode(1);
      break;
    case 4:
    case 6:
    case 1001: engine->SetShadingMode(1); break;
    case 7:
    case 8: engine->SetShadingMode(2); break;
    case 9: engine->SetShadingMode(3); break;
    default: engine->SetShadingMode(0); break;
  }
  const bool hasProjections = !projections.empty();
  switch (style) {
    case 1:
    case 4: return useArrays ? DrawPointsBatched() : DrawPointsImmediate();
    case 3:
    case 6:
      // Outlines go polygon by polygon, while an edge record carries no colour and may belong to
      // two polygons. Without such colours these styles take the edge path below.
      if (perPolygonColours) return useArrays ? DrawOutlinesBatched() : DrawOutlinesImmediate();
      [[fallthrough]];
    case 2:
    case 5:
    case 1000:
    case 1001:
    case 2002:
    case 2003:
      if (edges) return useArrays ? DrawEdgesBatched(style) : DrawEdgesImmediate(style);
      return useArrays ? DrawOutlinesBatched() : DrawOutlinesImmediate();
    case 7: {
      VertexList* withheld = normals;
      // Hiding the list is what makes this style draw without normals; IsVertexCulled then culls
      // nothing either. Restore brings the caller's pointer back on a normal end, an interrupt or
      // an exception.
      normals = nullptr;
      struct Restore {
        GeometryDrawer* d;
        VertexList* n;
        ~Restore() { d->normals = n; }
      } restore{this, withheld};
      if (hasProjections) return DrawTexturedPolygons(style);
      if (shadeBytes) return DrawShadedPolygons();
      return DrawPolygonsImmediate();
    }
    case 8:
    case 9: {
      if (hasProjections) {
        engine->BeginShaderMaterial(ProjectionCount());
        // Locals are destroyed in reverse order, so the material ends after the pass and before
        // the shading and cull modes return.
        ShaderMaterialEnd material{engine};
        return DrawTexturedPolygons(style);
      }
      if (shadeBytes) return DrawShadedPolygons();
      engine->BeginShaderMaterial(0);
      ShaderMaterialEnd material{engine};
      return useArrays ? DrawPolygonsBatched() : DrawPolygonsImmediate();
    }
    case 2000:
    case 2001:
      if (!vertices) return true;
      // The element size decides between the two routes here, not useArrays.
      if (vertices->ElementSize() == 16) return DrawPolylineImmediate(style == 2001);
      DrawPolylineArrays(style == 2001);
      return true;
    default: return true;
  }
}

// The element size alone selects the engine call: 12 and 16 bytes are passed as floats, 24 as
// doubles. For another size nothing is set and the engine keeps its earlier array.
void GeometryDrawer::SetVertexArray() {
  if (!vertices) return;
  const int n = vertices->Count();
  switch (vertices->ElementSize()) {
    case 12: engine->SetVertexArrayC(n, static_cast<const float*>(vertices->Data())); break;
    case 16: engine->SetVertexArrayA(n, static_cast<const float*>(vertices->Data())); break;
    case 24: engine->SetVertexArrayB(n, static_cast<const double*>(vertices->Data())); break;
    default: break;
  }
}

void GeometryDrawer::SetNormalArray() {
  if (!normals) return;
  const int n = normals->Count();
  switch (normals->ElementSize()) {
    case 12: engine->SetNormalArrayC(n, static_cast<const float*>(normals->Data())); break;
    case 16: engine->SetNormalArrayA(n, static_cast<const float*>(normals->Data())); break;
    case 24: engine->SetNormalArrayB(n, static_cast<const double*>(normals->Data())); break;
    default: break;
  }
}

void GeometryDrawer::ApplyColor(const std::uint8_t rgb[3]) {
  Engine3D::Fcolor c;
  // A byte of 255 becomes 1 and 51 becomes 0.2.
  c.Set(rgb[0] * kByteScale, rgb[1] * kByteScale, rgb[2] * kByteScale, 1.0f);
  engine->SetColor(c);
}

bool GeometryDrawer::FlushPendingColor() {
  if (perPolygonColours && colourPending) {
    // The first byte of currentColour is passed over: {255, 10, 20, 30} sends 10, 20, 30. Clearing
    // the flag keeps the same colour from being sent again until the flag is raised anew.
    ApplyColor(currentColour + 1);
    colourPending = false;
  }
  return true;
}

bool GeometryDrawer::IsBackFacing(const EFxyz& point, const EFxyz& normal) {
  if (engine->GetCullMode() == 0) return false;
  return engine->IsFaceCulled(point, normal);
}

EFxyz GeometryDrawer::VertexAt(std::int32_t vertex) const {
  float v[3];
  vertices->GetFloat3(vertex, v);
  return {v[0], v[1], v[2]};
}

bool GeometryDrawer::IsVertexCulled(std::int32_t vertex) {
  if (engine->GetCullMode() == 0 || !vertices || !normals) return false;
  float n[3];
  normals->GetFloat3(vertex, n);
  return engine->IsFaceCulled(VertexAt(vertex), {n[0], n[1], n[2]});
}

EFxyz GeometryDrawer::FaceNormal(std::int32_t polygon) const {
  // A list supplied by the caller takes precedence over the polygon set's own normals.
  if (faceNormals) {
    float n[3];
    faceNormals->GetFloat3(polygon, n);
    return {n[0], n[1], n[2]};
  }
  const ::Fxyz& n = polygons->normals[std::size_t(polygon)];
  return {n.x, n.y, n.z};
}

bool GeometryDrawer::IsPolygonCulled(std::int32_t polygon) {
  if (engine->GetCullMode() == 0) return false;
  const std::int32_t count = polygons->VertexCountOf(polygon);
  // Single points are never culled, and lines only with cullLines at 1.
  if (count < 2 || (count == 2 && cullLines != 1)) return false;
  const ::Fxyz& n = polygons->normals[std::size_t(polygon)];
  // One corner is enough, since all points of a flat polygon lie in the plane being tested.
  return IsBackFacing(VertexAt(polygons->IndicesOf(polygon)[0]), {n.x, n.y, n.z});
}

bool GeometryDrawer::IsEdgeHidden(std::int32_t style, const EdgeRecord& edge) {
  // Unused heads are rejected first, because their vertex of -1 must not reach VertexAt.
  if (edge.firstVertex < 0) return true;
  const int kind = EdgeClassify(edge);
  if (style == 1000 || style == 1001) return kind != 3;
  if (style == 2 || style == 5 || style == 2002) {
    if (kind != 4) return false;
    const bool first = engine->IsFaceCulledForMode(VertexAt(edge.firstVertex), FaceNormal(edge.firstFace), 1);
    const bool second = engine->IsFaceCulledForMode(VertexAt(edge.secondVertex), FaceNormal(edge.secondFace), 1);
    // A silhouette runs where one face is turned to the viewer and the other away, so two alike
    // hide the edge. Either end serves as the test point, as both lie on both faces.
    return first == second;
  }
  // In the remaining styles an edge is hidden only if each face it has is turned away. Edges
  // without faces, as in a region outline, stay visible.
  if (engine->GetCullMode() == 0 || edge.firstFace < 0) return false;
  if (!IsBackFacing(VertexAt(edge.firstVertex), FaceNormal(edge.firstFace))) return false;
  if (edge.secondFace >= 0 && !IsBackFacing(VertexAt(edge.secondVertex), FaceNormal(edge.secondFace))) return false;
  return true;
}

// If the buffer cannot be allocated, segments go to the engine vertex by vertex instead. Zeroing
// the counters drops an unsent batch, so FlushBatch must come before.
void GeometryDrawer::BeginSegments() {
  if (useArrays && !segmentBuffer_) {
    segmentBuffer_.reset(new (std::nothrow) float[kSegmentPoints * 3]());
  }
  batchKind = batchCount = segmentCount = 0;
  if (!segmentBuffer_) engine->BeginPrimitive(2);
}

// True asks the caller to flush: the buffer then holds 1024 segments and another would write past
// its end. In vertex by vertex mode it merely marks every 1024th segment, and the count restarts
// by itself.
bool GeometryDrawer::AddSegment(const float from[3], const float to[3]) {
  if (!segmentBuffer_) {
    engine->Vertex3(from[0], from[1], from[2]);
    engine->Vertex3(to[0], to[1], to[2]);
    if (++segmentCount < kMaxBatch) return false;
    segmentCount = 0;
    return true;
  }
  if (!indexBuffer_) indexBuffer_.reset(new std::uint32_t[kBatchIndices]);
  const int k = segmentCount;
  // Segment 2, for example, fills floats 12 to 17 and indices 4 and 5.
  std::copy(from, from + 3, segmentBuffer_.get() + 6 * k);
  std::copy(to, to + 3, segmentBuffer_.get() + 6 * k + 3);
  indexBuffer_[2 * k] = std::uint32_t(2 * k);
  indexBuffer_[2 * k + 1] = std::uint32_t(2 * k + 1);
  batchKind = 2;
  batchCount = ++segmentCount;
  return segmentCount >= kMaxBatch;
}

// With nothing buffered the engine is not called, but the counters still return to zero so that
// the next segment starts at the front.
void GeometryDrawer::FlushSegments() {
  if (segmentBuffer_ && segmentCount > 0) {
    engine->ResetArrays();
    engine->SetVertexArrayC(2 * segmentCount, segmentBuffer_.get());
    engine->DrawArrayPrimitives(2, batchCount, indexBuffer_.get());
    engine->EndArrays(ProjectionCount());
  }
  batchKind = batchCount = segmentCount = 0;
}

// Unlike FlushSegments this sets no arrays; the indices refer to those already set on the engine.
void GeometryDrawer::FlushBatch() {
  if (batchCount > 0) engine->DrawArrayPrimitives(batchKind, batchCount, indexBuffer_.get());
  batchKind = batchCount = 0;
}

// On false nothing was taken, so the caller can flush and offer the same indices again. A run
// larger than the limit would be refused even by an empty batch and has to be split beforehand.
bool GeometryDrawer::AddToBatch(std::int32_t kind, const std::uint32_t* indices, int count) {
  if (!indexBuffer_) indexBuffer_.reset(new std::uint32_t[kBatchIndices]);
  if (batchCount > 0 && batchKind != kind) return false;
  const int perPrimitive = kind == 1 ? 1 : kind == 2 ? 2 : kind == 3 ? 3 : 4;
  const int primitives = count / perPrimitive;
  // Primitives of four indices stop at 1023, which uses 4092 of the 4096 indices.
  const int limit = kind == 4 ? kMaxBatch - 1 : kMaxBatch;
  if (batchCount + primitives > limit) return false;
  // The offset holds because a batch contains one kind only: with 10 primitives of four waiting,
  // the next starts at index 40. Six indices of kind 3 count as two primitives.
  std::copy(indices, indices + count, indexBuffer_.get() + batchCount * perPrimitive);
  batchKind = kind;
  batchCount += primitives;
  return true;
}

// A stride of 3 keeps polygons 0, 3 and 6, and 0 skips none. A negative stride ignores position
// and goes by the selection bit, so attributes must then have an entry for the polygon.
bool GeometryDrawer::StrideSkips(std::int32_t polygon) const {
  if (polygonStride < 0) return (polygons->attributes[std::size_t(polygon)] & kPolygonSelected) == 0;
  if (polygonStride > 0) return polygon % polygonStride != 0;
  return false;
}
