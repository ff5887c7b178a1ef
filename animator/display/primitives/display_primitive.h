#pragma once
// The base of everything the 3-D views show besides the scene's models
// (icons, gizmos, handles, motion paths, preview objects): a small owned
// mesh drawn through the geometry drawer, optionally kept at a constant size
// on screen, answering point and rectangle picks.  Transforms take primitive
// coordinates to world coordinates (row vectors, row 3 the translation); a
// null transform keeps the engine's model matrix.  Colours are four bytes,
// the last three red, green and blue.
#include <cstdint>
#include <memory>

#include "animator/display/drawing/edge_table.h"
#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/view_record.h"
#include "base/fw_rect.h"
#include "base/math/matrix4.h"

class DisplayPrimitive {
 public:
  explicit DisplayPrimitive(bool screenSized);
  DisplayPrimitive(std::uint32_t drawMode, bool screenSized);
  virtual ~DisplayPrimitive() = default;
  DisplayPrimitive(const DisplayPrimitive&) = delete;
  DisplayPrimitive& operator=(const DisplayPrimitive&) = delete;

  // False when the drawer's interrupt stopped the drawing.
  virtual bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                    const std::uint8_t colour[4]);
  // Marks (bit 0) the polygons that meet the window rectangle and clears the
  // mark on the others; true when any met it.
  virtual bool IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                              const FWRect& rect);
  // The number (index + 1) of the nearest polygon under the point; 0 for none.
  virtual std::int32_t HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                    const FWPoint& point);
  // Grows the extent by the eight corners of the transformed box.
  virtual void AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4* transform, RegionBox* extent);
  // The view-space depth of the nearest hit under the point; 0 for none.
  virtual float PickDepth(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform,
                          const FWPoint& point);
  // Copies of the mesh for the caller; the base has none to give.
  virtual bool CopyMesh(std::unique_ptr<VertexList>* vertices, std::unique_ptr<PolygonSet>* polygons);

  bool ApplyScreenSize(const ViewRecord& view, Atlas::Matrix4* matrix) const;
  // The anchor on one axis (0 x, 1 y, 2 z), zero on the others.
  void SetAnchorOnAxis(float value, int axis);

  std::uint32_t drawMode = 0;
  bool cullWhenPicking = false;
  bool keepTextureLayers = false;
  bool screenSized = false;
  float screenSize = 20.0f;
  float screenAnchor[3] = {0, 0, 0};
  float boundsMin[3] = {0, 0, 0};
  float boundsMax[3] = {0, 0, 0};
  std::unique_ptr<VertexList> vertices;
  std::unique_ptr<VertexList> vertexNormals;
  std::unique_ptr<PolygonSet> polygons;
  std::unique_ptr<EdgeTable> edges;

 private:
  // The engine set up for a pick; the transform scaled to the screen size.
  Atlas::Matrix4 PreparePick(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform, int cull);
};

// The matrix in the engine's single precision.
Engine3D::Fmat44 MatrixToEngine(const Atlas::Matrix4& m);

// The world length that the pixels cover at the anchor.
float ScreenSizeFactor(const ViewRecord& view, const Atlas::Matrix4& matrix, float pixels, float anchorX,
                       float anchorY, float anchorZ);
// Scales the matrix by that factor in primitive coordinates; false, matrix
// unchanged, when the factor is exactly 1.
bool ScaleMatrixToScreenSize(const ViewRecord& view, Atlas::Matrix4* matrix, float pixels, float anchorX,
                             float anchorY, float anchorZ);
