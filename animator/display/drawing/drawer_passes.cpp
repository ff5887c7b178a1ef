// The drawing passes of the geometry drawer: points, edges, outlines,
// filled and shaded polygons, line strips, normals, region outlines and
// edge wires.
#include <algorithm>
#include <stdexcept>

#include "animator/display/drawing/engine_guards.h"
#include "animator/display/drawing/geometry_drawer.h"

using EFxyz = Engine3D::Fxyz;

namespace {

// Maps a byte to 0..1: 255 gives 1.
constexpr float kByteScale = 0.003921569f;

// Ends a display-list pass whichever way it is left.
struct DisplayListEnd {
  Engine3D::TriD_Engine* engine;
  std::int32_t key;
  ~DisplayListEnd() { engine->EndDisplayList(key); }
};

// Keeps one immediate primitive open, switching kinds as asked.
struct OpenPrimitive {
  Engine3D::TriD_Engine* engine;
  // 0 means that none is open. Kinds 1 to 4 take that many vertices per element; 5 is a closed
  // loop and 6 an open strip.
  int kind = 0;
  void Switch(int wanted) {
    // Elements of the same kind in a row share one primitive.
    if (kind == wanted) return;
    if (kind != 0) engine->EndPrimitive();
    engine->BeginPrimitive(wanted);
    kind = wanted;
  }
  void End() {
    if (kind != 0) engine->EndPrimitive();
    kind = 0;
  }
  ~OpenPrimitive() {
    if (kind != 0) engine->EndPrimitive();
  }
};

}  // namespace

void GeometryDrawer::EmitColoredVertex(std::int32_t vertex) {
  if (colours) {
    float c[4];
    colours->GetColor(vertex, c);
    // The list's first component goes to the engine as the fourth, so the other three move up by
    // one.
    engine->SetColor4(c[1], c[2], c[3], c[0]);
  }
  if (normals) {
    float n[3];
    normals->GetFloat3(vertex, n);
    engine->Normal3(n[0], n[1], n[2]);
  }
  const EFxyz v = VertexAt(vertex);
  engine->Vertex3(v.x, v.y, v.z);
}

void GeometryDrawer::EmitShadedVertex(std::int32_t vertex) {
  // The vertex first: its checked access refuses an index outside the list
  // before the shade bytes (one per vertex) are read with it.
  const EFxyz v = VertexAt(vertex);
  // A byte of 128 gives about 0.502, which dims the base colour to half.
  const float shade = shadeBytes[vertex] * kByteScale;
  engine->SetColor4(shade * baseColour[0], shade * baseColour[1], shade * baseColour[2], 1.0f);
  if (normals) {
    float n[3];
    normals->GetFloat3(vertex, n);
    engine->Normal3(n[0], n[1], n[2]);
  }
  engine->Vertex3(v.x, v.y, v.z);
}

// Puts currentColour and the engine at the same known colour, white, before a pass.
// PolygonColourDiffers compares with currentColour, so without this a first polygon that matched a
// stale value would be drawn in whatever colour the engine had. Colours per vertex take precedence
// and switch this off.
void GeometryDrawer::StartPolygonColours() {
  if (!perPolygonColours || colours) return;
  for (auto& byte : currentColour) byte = 255;
  ApplyColor(currentColour + 1);
  colourPending = false;
}

bool GeometryDrawer::PolygonColourDiffers(std::int32_t polygon) const {
  if (!perPolygonColours || colours) return false;
  const auto& c = polygons->colours[std::size_t(polygon)];
  for (int k = 0; k < 4; ++k)
    if (c[std::size_t(k)] != currentColour[k]) return true;
  return false;
}

// Must come before the first AddToBatch of a pass, since batches hold only indices into these
// arrays. The points pass asks for positions alone.
void GeometryDrawer::BeginBatchedArrays(bool withNormalsAndColours) {
  engine->ResetArrays();
  SetVertexArray();
  if (!withNormalsAndColours) return;
  SetNormalArray();
  if (colours)
    engine->SetColorArray(std::int32_t(colours->colours.size()),
                          colours->colours.empty() ? nullptr
                                                   : reinterpret_cast<const std::uint8_t*>(colours->colours.data()));
}

// Lit lines without vertex normals take their polygon's, as filled polygons
// do; else they would be lit by whatever normal was sent last.
void GeometryDrawer::SendPolygonNormal(std::int32_t polygon) {
  // A number outside the set leaves the engine's normal unchanged.
  if (!polygons || polygon < 0 || polygon >= polygons->PolygonCount()) return;
  const ::Fxyz& normal = polygons->normals[std::size_t(polygon)];
  engine->Normal3(normal.x, normal.y, normal.z);
}

bool GeometryDrawer::DrawPointsImmediate() {
  if (!vertices) return true;
  // A false answer counts as a finished pass, and resumeIndex keeps its value.
  if (!engine->BeginDisplayList(displayList)) return true;
  DisplayListEnd end{engine, displayList};
  // Declared after the list's guard and so destroyed before it: the primitive is closed before the
  // display list ends, also on the early return.
  OpenPrimitive open{engine};
  open.Switch(1);
  const std::int32_t start = resumeIndex;
  for (std::int32_t i = start; i < vertices->Count(); ++i) {
    // The test against start makes sure that each call gets on. A pass stops at a multiple of
    // kCheckEvery and resumes there; without the test it could be interrupted again at that same
    // index before drawing anything.
    if (i != start && i % kCheckEvery == 0 && Interrupted()) {
      resumeIndex = i;
      return false;
    }
    if (!IsVertexCulled(i)) EmitColoredVertex(i);
  }
  resumeIndex = 0;
  return true;
}

bool GeometryDrawer::DrawPointsBatched() {
  if (!vertices) return true;
  if (!engine->BeginDisplayList(displayList)) return true;
  DisplayListEnd end{engine, displayList};
  BeginBatchedArrays(false);
  bool done = true;
  std::int32_t i = resumeIndex;
  for (; i < vertices->Count() && done; ++i) {
    if (IsVertexCulled(i)) continue;
    const std::uint32_t index = std::uint32_t(i);
    // A refusal means that the vertex has not been taken: the batch is drawn to make room and the
    // same vertex is offered again.
    while (!AddToBatch(1, &index, 1)) {
      FlushBatch();
      if (Interrupted()) {
        done = false;
        break;
      }
    }
    // Leaves before the loop's increment, so i is still the vertex that was refused and the next
    // call begins with it.
    if (!done) break;
  }
  // Draws what the last, partly filled batch holds; it needs the arrays, so it comes before
  // EndArrays.
  FlushBatch();
  engine->EndArrays(ProjectionCount());
  resumeIndex = done ? 0 : i;
  return done;
}

bool GeometryDrawer::DrawEdgesImmediate(std::int32_t style) {
  if (!edges || !vertices) return true;
  if (!engine->BeginDisplayList(displayList)) return true;
  DisplayListEnd end{engine, displayList};
  CullModeGuard cull(engine);
  OpenPrimitive open{engine};
  const std::int32_t start = resumeIndex;
  for (std::int32_t i = start; i < EdgeTableCount(edges); ++i) {
    if (i != start && i % kCheckEvery == 0 && Interrupted()) {
      resumeIndex = i;
      return false;
    }
    const EdgeRecord& edge = edges->at(std::size_t(i));
    if (IsEdgeHidden(style, edge)) continue;
    // An edge with equal ends is drawn as a point, which closes an open line primitive and starts
    // one of points.
    const bool point = edge.firstVertex == edge.secondVertex;
    open.Switch(point ? 1 : 2);
    if (!normals) SendPolygonNormal(edge.firstFace);
    EmitColoredVertex(edge.firstVertex);
    if (!point) EmitColoredVertex(edge.secondVertex);
  }
  resumeIndex = 0;
  return true;
}

bool GeometryDrawer::DrawEdgesBatched(std::int32_t style) {
  if (!edges || !vertices) return true;
  if (!engine->BeginDisplayList(displayList)) return true;
  DisplayListEnd end{engine, displayList};
  BeginBatchedArrays(true);
  bool done = true;
  std::int32_t i = resumeIndex;
  for (; i < EdgeTableCount(edges); ++i) {
    const EdgeRecord& edge = edges->at(std::size_t(i));
    if (IsEdgeHidden(style, edge)) continue;
    // Here an edge with equal ends stays a pair, so that the batch holds lines throughout.
    const std::uint32_t pair[2] = {std::uint32_t(edge.firstVertex), std::uint32_t(edge.secondVertex)};
    while (!AddToBatch(2, pair, 2)) {
      FlushBatch();
      if (Interrupted()) {
        done = false;
        break;
      }
    }
    if (!done) break;
  }
  FlushBatch();
  engine->EndArrays(ProjectionCount());
  // The refused edge was not drawn, so the next call starts with it and not with the one after.
  resumeIndex = done ? 0 : i;
  return done;
}

namespace {

// The outline pairs of a polygon of 2 to 4 vertices; returns the index count.
int OutlinePairs(const std::int32_t* c, int n, std::uint32_t out[8]) {
  int k = 0;
  auto pair = [&](int a, int b) { out[k++] = std::uint32_t(c[a]), out[k++] = std::uint32_t(c[b]); };
  // The general loop would give two vertices the same line twice, 0-1 and 1-0.
  if (n == 2) {
    pair(0, 1);
  } else {
    // The remainder closes the outline: three vertices give 0-1, 1-2, 2-0, and four fill all 8
    // places of out. A single vertex would give the pair 0-0; both callers deal with that case
    // themselves.
    for (int j = 0; j < n; ++j) pair(j, (j + 1) % n);
  }
  return k;
}

}  // namespace

bool GeometryDrawer::DrawOutlinesImmediate() {
  if (!vertices || !polygons) return true;
  if (!engine->BeginDisplayList(displayList)) return true;
  DisplayListEnd end{engine, displayList};
  // Also runs when a pass resumes: the colour starts from white again, and the first polygon drawn
  // sets its own if it differs.
  StartPolygonColours();
  OpenPrimitive open{engine};
  const std::int32_t start = resumeIndex;
  for (std::int32_t p = start; p < polygons->PolygonCount(); ++p) {
    if (p != start && p % kCheckEvery == 0 && Interrupted()) {
      resumeIndex = p;
      return false;
    }
    const std::int32_t n = polygons->VertexCountOf(p);
    if (n < 1 || n > 4 || StrideSkips(p) || IsPolygonCulled(p)) continue;
    // The colour is tested only after the skips, so a polygon that is not drawn causes no colour
    // change.
    if (PolygonColourDiffers(p)) {
      const auto& c = polygons->colours[std::size_t(p)];
      // currentColour must follow each change, since the next polygon is compared with it.
      std::copy(c.begin(), c.end(), currentColour);
      open.End();  // the next polygon begins the primitive it needs
      ApplyColor(currentColour + 1);
    }
    const std::int32_t* c = polygons->IndicesOf(p);
    open.Switch(n == 1 ? 1 : 2);
    if (!normals) SendPolygonNormal(p);
    if (n == 1) {
      EmitColoredVertex(c[0]);
      continue;
    }
    std::uint32_t pairs[8];
    const int count = OutlinePairs(c, n, pairs);
    for (int k = 0; k < count; ++k) EmitColoredVertex(std::int32_t(pairs[k]));
  }
  resumeIndex = 0;
  return true;
}

bool GeometryDrawer::DrawOutlinesBatched() {
  if (!vertices || !polygons) return true;
  if (!engine->BeginDisplayList(displayList)) return true;
  DisplayListEnd end{engine, displayList};
  BeginBatchedArrays(true);
  StartPolygonColours();
  bool done = true;
  std::int32_t p = resumeIndex;
  for (; p < polygons->PolygonCount(); ++p) {
    const std::int32_t n = polygons->VertexCountOf(p);
    if (n < 1 || n > 4 || StrideSkips(p) || IsPolygonCulled(p)) continue;
    if (PolygonColourDiffers(p)) {
      // Each batch is drawn in its own colour.
      FlushBatch();
      const auto& c = polygons->colours[std::size_t(p)];
      std::copy(c.begin(), c.end(), currentColour);
      ApplyColor(currentColour + 1);
    }
    const std::int32_t* c = polygons->IndicesOf(p);
    std::uint32_t indices[8];
    int count, kind;
    if (n == 1) {
      indices[0] = indices[1] = std::uint32_t(c[0]);
      // A lone vertex joins an open batch of lines as a line from the vertex to itself, so the
      // batch need not be flushed for it. Otherwise it goes as a point.
      const bool asLine = batchCount > 0 && batchKind == 2;
      kind = asLine ? 2 : 1;
      count = asLine ? 2 : 1;
    } else {
      kind = 2;
      count = OutlinePairs(c, n, indices);
    }
    // All pairs of a polygon are offered in one call, so an interrupt falls between polygons and
    // never inside an outline.
    while (!AddToBatch(kind, indices, count)) {
      FlushBatch();
      if (Interrupted()) {
        done = false;
        break;
      }
      if (n == 1) kind = 1, count = 1;  // an empty batch opens as points
    }
    if (!done) break;
  }
  FlushBatch();
  engine->EndArrays(ProjectionCount());
  resumeIndex = done ? 0 : p;
  return done;
}

// Shared by the plain and the shaded pass. The callers have checked vertices and polygons, and the
// plain one has also opened the display list and set the starting colour. Unlike the outline
// passes, it does not ask IsPolygonCulled.
bool GeometryDrawer::DrawFilledPolygons(bool shaded) {
  OpenPrimitive open{engine};
  const std::int32_t start = resumeIndex;
  for (std::int32_t p = start; p < polygons->PolygonCount(); ++p) {
    if (p != start && p % kCheckEvery == 0 && Interrupted()) {
      resumeIndex = p;
      return false;
    }
    const std::int32_t n = polygons->VertexCountOf(p);
    if (n < 1 || n > 4 || StrideSkips(p)) continue;
    // Shaded vertices each send a colour made from the base colour, so a polygon's own colour
    // would be overwritten at once.
    if (!shaded && PolygonColourDiffers(p)) {
      const auto& c = polygons->colours[std::size_t(p)];
      std::copy(c.begin(), c.end(), currentColour);
      open.End();  // the next polygon begins the primitive it needs
      ApplyColor(currentColour + 1);
    }
    // The vertex count is the primitive kind: a triangle after a quad closes one primitive and
    // opens another, while a run of triangles stays in one.
    open.Switch(n);
    if (!normals) SendPolygonNormal(p);
    const std::int32_t* c = polygons->IndicesOf(p);
    for (std::int32_t k = 0; k < n; ++k) shaded ? EmitShadedVertex(c[k]) : EmitColoredVertex(c[k]);
  }
  resumeIndex = 0;
  return true;
}

bool GeometryDrawer::DrawPolygonsImmediate() {
  if (!vertices || !polygons) return true;
  if (!engine->BeginDisplayList(displayList)) return true;
  DisplayListEnd end{engine, displayList};
  StartPolygonColours();
  // The primitive is closed inside this call, before the guard above ends the display list.
  return DrawFilledPolygons(false);
}

// Uses no display list: the vertices go straight to the engine, each with its shade.
bool GeometryDrawer::DrawShadedPolygons() {
  if (!vertices || !polygons) return true;
  return DrawFilledPolygons(true);
}

bool GeometryDrawer::DrawPolygonsBatched() {
  if (!vertices || !polygons) return true;
  if (!engine->BeginDisplayList(displayList)) return true;
  DisplayListEnd end{engine, displayList};
  BeginBatchedArrays(true);
  StartPolygonColours();
  bool done = true;
  std::int32_t p = resumeIndex;
  for (; p < polygons->PolygonCount(); ++p) {
    const std::int32_t n = polygons->VertexCountOf(p);
    if (n < 1 || n > 4 || StrideSkips(p)) continue;
    if (PolygonColourDiffers(p)) {
      // The waiting batch belongs to the previous colour and must be drawn before the engine's
      // colour changes.
      FlushBatch();
      const auto& c = polygons->colours[std::size_t(p)];
      std::copy(c.begin(), c.end(), currentColour);
      ApplyColor(currentColour + 1);
    }
    std::uint32_t indices[4];
    for (std::int32_t k = 0; k < n; ++k) indices[k] = std::uint32_t(polygons->IndicesOf(p)[k]);
    // The vertex count serves as the batch kind, as in the immediate pass. A polygon goes in whole
    // or is offered again after the flush.
    while (!AddToBatch(n, indices, n)) {
      FlushBatch();
      if (Interrupted()) {
        done = false;
        break;
      }
    }
    if (!done) break;
  }
  FlushBatch();
  engine->EndArrays(ProjectionCount());
  resumeIndex = done ? 0 : p;
  return done;
}

bool GeometryDrawer::DrawPolylineImmediate(bool loop) {
  if (!vertices) return true;
  if (!engine->BeginDisplayList(displayList)) return true;
  DisplayListEnd end{engine, displayList};
  OpenPrimitive open{engine};
  // The kind is chosen once, and the loop does not poll the interrupt, so the line is drawn in one
  // go.
  open.Switch(loop ? 5 : 6);
  for (std::int32_t i = resumeIndex; i < vertices->Count(); ++i) {
    if (colours) {
      float c[4];
      colours->GetColor(i, c);
      engine->SetColor4(c[1], c[2], c[3], c[0]);
    }
    const EFxyz v = VertexAt(i);
    engine->Vertex3(v.x, v.y, v.z);
  }
  resumeIndex = 0;
  return true;
}

bool GeometryDrawer::DrawPolylineArrays(bool loop) {
  if (!vertices) return true;
  engine->ResetArrays();
  SetVertexArray();
  if (colours)
    engine->SetColorArray(std::int32_t(colours->colours.size()),
                          colours->colours.empty() ? nullptr
                                                   : reinterpret_cast<const std::uint8_t*>(colours->colours.data()));
  // Without an index list the vertices are joined in their stored order.
  engine->DrawArrayPrimitives(loop ? 5 : 6, vertices->Count(), nullptr);
  engine->EndArrays(ProjectionCount());
  return true;
}

namespace {

// Ends a segment drawing: the buffer's last flush, or the open primitive.
void EndSegments(GeometryDrawer* d) {
  // Matches BeginSegments: with a buffer the rest of the segments still wait in it, without one a
  // primitive is open.
  if (d->SegmentBuffer())
    d->FlushSegments();
  else
    d->engine->EndPrimitive();
}

}  // namespace

bool GeometryDrawer::DrawVertexNormals(float length) {
  if (!vertices || !normals) return true;
  BeginSegments();
  const bool culling = engine->GetCullMode() != 0;
  // A normal list longer than the vertex list has no points for its tail.
  const std::int32_t count = std::min(normals->Count(), vertices->Count());
  for (std::int32_t i = resumeIndex; i < count; ++i) {
    float p[3], n[3];
    vertices->GetFloat3(i, p);
    normals->GetFloat3(i, n);
    // With culling on, a vertex whose normal faces away shows no line.
    if (culling && engine->IsFaceCulled({p[0], p[1], p[2]}, {n[0], n[1], n[2]})) continue;
    // The line runs from the vertex along its normal: (1, 0, 0) with normal (0, 1, 0) and length
    // 0.5 ends at (1, 0.5, 0).
    const float to[3] = {p[0] + length * n[0], p[1] + length * n[1], p[2] + length * n[2]};
    if (AddSegment(p, to)) {
      FlushSegments();
      if (Interrupted()) {
        EndSegments(this);
        // This normal has just been flushed, so the next call goes on with the following one. The
        // batched passes differ: they resume at the element that was refused.
        resumeIndex = i + 1;
        return false;
      }
    }
  }
  EndSegments(this);
  resumeIndex = 0;
  return true;
}

bool GeometryDrawer::DrawPolygonNormals(float length) {
  if (!vertices || !polygons) return true;
  BeginSegments();
  const bool culling = engine->GetCullMode() != 0;
  for (std::int32_t p = resumeIndex; p < polygons->PolygonCount(); ++p) {
    // A polygon without vertices has no centre to start a line from.
    if (StrideSkips(p) || polygons->VertexCountOf(p) < 1) continue;
    float c[3];
    polygons->Centroid(p, *vertices, c);
    // The stored polygon normal is used as it is; its length scales the line along with the length
    // asked for.
    const ::Fxyz& n = polygons->normals[std::size_t(p)];
    if (culling && engine->IsFaceCulled({c[0], c[1], c[2]}, {n.x, n.y, n.z})) continue;
    const float to[3] = {c[0] + length * n.x, c[1] + length * n.y, c[2] + length * n.z};
    if (AddSegment(c, to)) {
      FlushSegments();
      if (Interrupted()) {
        EndSegments(this);
        resumeIndex = p + 1;
        return false;
      }
    }
  }
  EndSegments(this);
  resumeIndex = 0;
  return true;
}

// Draws by the region's kind: 0 a point, 1 a line, 2 a four-cornered outline, 3 a box. Any other
// kind draws nothing and counts as finished.
bool GeometryDrawer::DrawRegionOutline() {
  if (!region) return true;
  const auto& p = region->corners;
  if (region->kind == 0) {
    engine->BeginPrimitive(1);
    engine->Vertex3(p[0][0], p[0][1], p[0][2]);
    engine->EndPrimitive();
    return true;
  }
  if (region->kind < 1 || region->kind > 3) return true;
  BeginSegments();
  if (region->kind == 1) {
    AddSegment(p[0], p[1]);
  } else {
    for (int i = 0; i < 4; ++i) AddSegment(p[i], p[(i + 1) % 4]);
  }
  if (region->kind == 3) {
    // Corners 4 to 7 form the second face, each joined to the corner four places before it.
    for (int i = 0; i < 4; ++i) AddSegment(p[4 + i], p[4 + (i + 1) % 4]);
    for (int i = 0; i < 4; ++i) AddSegment(p[i], p[i + 4]);
    float a[3], b[3], c[3];
    // A box also gets a triangle through the midpoints of its edges 0-1, 4-5 and 6-7.
    for (int k = 0; k < 3; ++k) {
      a[k] = (p[0][k] + p[1][k]) / 2, b[k] = (p[4][k] + p[5][k]) / 2, c[k] = (p[6][k] + p[7][k]) / 2;
    }
    AddSegment(a, b);
    AddSegment(b, c);
    AddSegment(c, a);
  }
  EndSegments(this);
  return true;
}

// Needs edges and vertices, which DrawWireShape has checked. No resume index is kept, so a call
// after an interrupt starts with the first edge again.
bool GeometryDrawer::DrawEdgeSegments() {
  BeginSegments();
  for (const EdgeRecord& edge : *edges) {
    // A negative first vertex marks a record that has no line to draw.
    if (edge.firstVertex < 0) continue;
    float a[3], b[3];
    vertices->GetFloat3(edge.firstVertex, a);
    vertices->GetFloat3(edge.secondVertex, b);
    if (AddSegment(a, b)) {
      FlushSegments();
      if (Interrupted()) {
        EndSegments(this);
        return false;
      }
    }
  }
  EndSegments(this);
  return true;
}

bool GeometryDrawer::DrawNormals(float length) {
  // Asked before anything is drawn; resumeIndex then still holds the place of an earlier
  // interrupted call.
  if (Interrupted()) return false;
  ShadingModeGuard shading(engine, 0);
  return normals ? DrawVertexNormals(length) : DrawPolygonNormals(length);
}

bool GeometryDrawer::DrawWireShape() {
  if (Interrupted()) return false;
  ShadingModeGuard shading(engine, 0);
  // An edge table with vertices takes precedence over the region's outline.
  if (edges && vertices) return DrawEdgeSegments();
  return DrawRegionOutline();
}

bool GeometryDrawer::DrawLine(double x0, double y0, double z0, double x1, double y1, double z1) {
  if (Interrupted()) return false;
  ShadingModeGuard shading(engine, 0);
  engine->BeginPrimitive(2);
  engine->Vertex3(float(x0), float(y0), float(z0));
  engine->Vertex3(float(x1), float(y1), float(z1));
  engine->EndPrimitive();
  return true;
}
