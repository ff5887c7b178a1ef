#pragma once
// The one object through which vertex-list geometry reaches a display
// engine: group meshes, display primitives, icons and gizmos, previews.  A
// caller resets the drawer, hangs its geometry on the public fields, sets
// the engine state it wants and calls Draw with a style code.  Passes draw
// vertex by vertex or in batches from arrays, and stop when the interrupt
// says so, continuing at the resume index on the next call.
//
// Style codes: 1, 4 points; 2, 5 silhouette wires (edges, else outlines);
// 3, 6 outlines; 1000, 1001 border edges; 2002, 2003 wires; 7 polygons
// without normals; 8, 9 polygons; 2000 line strip, 2001 line loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "animator/display/drawing/edge_table.h"
#include "animator/display/drawing/draw_interrupt.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_color_list.h"
#include "animator/scene/region_box.h"
#include "animator/views/TriD/trid_engine.h"
#include "base/math/matrix4.h"

struct PathCurveSet;
struct ViewGrid;
struct ViewRecord;

struct TextureProjection {
  std::uint32_t flags = 0;  // the texture map's attribute word
  Atlas::Matrix4 matrix;
  float parameters[3] = {0, 0, 0};
  std::int32_t kind = 0;  // 1 flat, 2 spherical, 3 cylindrical, 4 cubic, 5 camera
  // Carried for the projection's owner; drawing does not read them.
  bool firstFlag = false;
  float firstPair[2] = {0.0f, 1.0f};
  bool secondFlag = false;
  float secondPair[2] = {0.0f, 1.0f};
};

class GeometryDrawer {
 public:
  static constexpr int kBatchIndices = 4096;
  static constexpr int kSegmentPoints = 2048;
  static constexpr int kMaxBatch = 1024;
  static constexpr int kCheckEvery = 200;

  explicit GeometryDrawer(Engine3D::TriD_Engine* engine, bool useArrays = false);
  GeometryDrawer(const GeometryDrawer&) = delete;
  GeometryDrawer& operator=(const GeometryDrawer&) = delete;

  void Reset() { ResetKeepProjections(false); }
  void ResetKeepProjections(bool keep);
  void ClearProjections();
  void SetTextureSources(VertexList* a, VertexList* b) { textureSourceA = a, textureSourceB = b; }
  void SetBaseColor(float r, float g, float b) { baseColour[0] = r, baseColour[1] = g, baseColour[2] = b; }

  std::int32_t AppendProjection();
  void SetFlatProjection(const Atlas::Matrix4& m, std::uint32_t flags, float sx, float sy, float sz);
  void SetSphericalProjection(const Atlas::Matrix4& m, std::uint32_t flags, float p1, float p2, float p3);
  void SetCylindricalProjection(const Atlas::Matrix4& m, std::uint32_t flags, float p1, float p2);
  void SetCubicProjection(const Atlas::Matrix4& m, std::uint32_t flags, float p1, float p2, float p3);
  void SetCameraProjection(const Atlas::Matrix4& m, std::uint32_t flags, float p1, float p2);
  void ResetLastProjection();
  // Fills the last record as a map's projection code asks: 1 flat; 2
  // cylindrical; 3, 7, 8 spherical; 4, 9, 1001 cubic; 6 camera; 1000
  // spherical for a spherical shader, else cubic.  False (the record left
  // at its defaults) for any other code.
  bool SetProjectionForMapCode(std::int32_t code, const Atlas::Matrix4& m, std::uint32_t flags,
                               const float parameters[3], bool sphericalShader);
  std::int32_t ProjectionCount() const { return std::int32_t(projections.size()); }

  // True when finished, false when interrupted (call again to continue).
  bool Draw(std::int32_t style);
  // True (go on) unless the interrupt's deadline passed and it says stop.
  bool CheckInterrupt();
  // A step groups several drawings: EndStep answers whether none of them
  // was stopped by the interrupt since BeginStep, whatever their callers
  // made of the stop.
  void BeginStep() { stepInterrupted_ = false; }
  bool EndStep() const { return !stepInterrupted_; }

  // Direct drawing operations.
  bool DrawNormals(float length);
  bool DrawWireShape();
  bool DrawLine(double x0, double y0, double z0, double x1, double y1, double z1);
  // The view's grid in its phases; true once every phase is drawn, false
  // when interrupted (the next call continues the phase).
  bool DrawGrid(ViewGrid* grid, const ViewRecord& view);
  bool DrawFlatGrid(ViewGrid* grid, const ViewRecord& view);
  bool DrawPerspectiveGrid(ViewGrid* grid);
  // The polyline through the path's points at frames [first, end); false
  // when the interrupt stopped it before the last frame.
  bool DrawCurvePath(const PathCurveSet& path, std::int32_t first, std::int32_t end);

  // Picking through the engine's hit testing: the number (index + 1) of the
  // nearest polygon under the point, 0 for none; hit in primitive space.
  std::int32_t PickPolygon(float x, float y, double hit[3]);
  // Sets (or with toggle inverts) the selection bit of every polygon that
  // meets the rectangle; without toggle clears it on the others.  Answers
  // the number of polygons met.
  std::int32_t SelectPolygonsInRect(float left, float top, float right, float bottom, bool toggle);

  // Building blocks shared by the passes.
  void SetVertexArray();
  void SetNormalArray();
  void ApplyColor(const std::uint8_t rgb[3]);
  bool FlushPendingColor();
  bool IsBackFacing(const Engine3D::Fxyz& point, const Engine3D::Fxyz& normal);
  bool IsVertexCulled(std::int32_t vertex);
  bool IsPolygonCulled(std::int32_t polygon);
  bool IsEdgeHidden(std::int32_t style, const EdgeRecord& edge);
  void BeginSegments();
  bool AddSegment(const float from[3], const float to[3]);
  void FlushSegments();
  void FlushBatch();

  // The passes Draw chooses.
  bool DrawPointsImmediate();
  bool DrawPointsBatched();
  bool DrawEdgesImmediate(std::int32_t style);
  bool DrawEdgesBatched(std::int32_t style);
  bool DrawOutlinesImmediate();
  bool DrawOutlinesBatched();
  bool DrawPolygonsImmediate();
  bool DrawPolygonsBatched();
  bool DrawShadedPolygons();
  // Styles 7 to 9 with projections: coordinates computed per polygon from
  // each projection; false when interrupted (the next call starts over).
  bool DrawTexturedPolygons(std::int32_t style);
  bool DrawPolylineImmediate(bool loop);
  bool DrawPolylineArrays(bool loop);
  bool DrawVertexNormals(float length);
  bool DrawPolygonNormals(float length);
  bool DrawRegionOutline();
  bool DrawEdgeSegments();

  // Inputs, assigned between Reset and Draw; none is owned.
  Engine3D::TriD_Engine* engine;
  bool useArrays;
  std::int32_t displayList = 0;
  std::int32_t cullLines = 0;  // 1: two-vertex polygons take part in back-face tests
  DisplayDrawInterrupt* interrupt = nullptr;
  std::vector<TextureProjection> projections;
  VertexList* textureSourceA = nullptr;
  VertexList* textureSourceB = nullptr;
  std::int32_t resumeIndex = 0;
  const RegionBox* region = nullptr;
  const EdgeTable* edges = nullptr;
  const VertexColorList* colours = nullptr;
  VertexList* vertices = nullptr;
  VertexList* normals = nullptr;
  VertexList* faceNormals = nullptr;
  PolygonSet* polygons = nullptr;
  std::int32_t polygonStride = 0;  // -1 selected only, 0 all, n every n-th
  bool perPolygonColours = false;
  std::uint8_t currentColour[4] = {255, 255, 255, 255};
  bool colourPending = false;
  const std::uint8_t* shadeBytes = nullptr;
  float baseColour[3] = {1.0f, 1.0f, 1.0f};

  // Batch state.
  std::int32_t batchKind = 0;
  std::int32_t batchCount = 0;
  std::int32_t segmentCount = 0;
  std::uint32_t* IndexBuffer() { return indexBuffer_.get(); }
  float* SegmentBuffer() { return segmentBuffer_.get(); }

 private:
  bool Interrupted() {
    const bool stop = interrupt && interrupt->Poll();
    if (stop) stepInterrupted_ = true;
    return stop;
  }
  // Runs the grid's phases from its current one, each in its colour;
  // thinFirst leaves out a first grid whose lines were thinned.
  bool RunGridPhases(ViewGrid* grid, bool thinFirst, const std::function<bool(std::int32_t)>& producePhase);
  bool StrideSkips(std::int32_t polygon) const;
  // Adds a primitive of the kind with count indices (count / per primitive);
  // false when it is of another kind or does not fit.
  bool AddToBatch(std::int32_t kind, const std::uint32_t* indices, int count);
  void SendPolygonNormal(std::int32_t polygon);
  void EmitColoredVertex(std::int32_t vertex);
  void EmitShadedVertex(std::int32_t vertex);
  Engine3D::Fxyz VertexAt(std::int32_t vertex) const;
  Engine3D::Fxyz FaceNormal(std::int32_t polygon) const;
  void BeginBatchedArrays(bool withNormalsAndColours);
  void StartPolygonColours();
  bool PolygonColourDiffers(std::int32_t polygon) const;
  bool DrawFilledPolygons(bool shaded);

  std::unique_ptr<std::uint32_t[]> indexBuffer_;
  std::unique_ptr<float[]> segmentBuffer_;
  bool stepInterrupted_ = false;
};

// Installs an interrupt on a drawer for a scope and puts the previous back.
class DrawInterruptScope {
 public:
  DrawInterruptScope(GeometryDrawer* drawer, DisplayDrawInterrupt* interrupt)
      : drawer_(drawer), saved_(drawer->interrupt) {
    drawer->interrupt = interrupt;
  }
  ~DrawInterruptScope() { drawer_->interrupt = saved_; }
  DrawInterruptScope(const DrawInterruptScope&) = delete;
  DrawInterruptScope& operator=(const DrawInterruptScope&) = delete;

 private:
  GeometryDrawer* drawer_;
  DisplayDrawInterrupt* saved_;
};
