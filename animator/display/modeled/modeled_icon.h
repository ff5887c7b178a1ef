#pragma once
// A display primitive whose mesh is read from an object file (FORM '3DFL'),
// one mesh per FORM 'GRUP', drawn, picked and measured group after group.
// Model files are outside input: any fault while loading throws
// PModeledExceptionX and no part-built primitive is left.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "animator/display/primitives/display_primitive.h"
#include "base/files/fs_locator.h"
#include "base/tw_exception.h"

namespace Atlas {
class Strm_Stream;
}

class PModeledExceptionX : public TW_Exception {
 public:
  PModeledExceptionX() : TW_Exception(-1, false) {}
};

struct ModeledGroup {
  std::uint8_t colour[4] = {255, 255, 255, 255};
  std::unique_ptr<EdgeTable> edges;
  std::unique_ptr<VertexList> vertices;
  std::unique_ptr<VertexList> vertexNormals;
  std::unique_ptr<PolygonSet> polygons;
  // The group's chunks from the stream's position; the last coordinate and
  // polygon chunks win.  Then the polygon normals and the edges.
  void Read(Atlas::Strm_Stream& s, std::uint32_t size);
};

// The icon-model folder's id: a per-user folder, with the one beside the
// program behind it.
constexpr std::int32_t kIconModelFolder = 1006;
// The model file of the name: in the per-user folder when it is there, else
// beside the program.
Atlas::FS_Locator IconModelFile(const char* name);

class DisplayPModeled : public DisplayPrimitive {
 public:
  DisplayPModeled(const char* name, bool screenSized);
  DisplayPModeled(const char* name, std::uint32_t drawMode, bool screenSized);
  DisplayPModeled(const Atlas::FS_Locator& file, std::uint32_t drawMode, bool screenSized);

  // The on-screen size is ten times this, in pixels.
  void SetSize(double size);

  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
            const std::uint8_t colour[4]) override;
  // The first group's non-zero answer.
  bool IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                      const FWRect& rect) override;
  std::int32_t HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                            const FWPoint& point) override;
  void AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4* transform, RegionBox* extent) override;
  // One four-float list and one polygon set of every group that has both,
  // the polygons renumbered to their vertices' new places.
  bool CopyMesh(std::unique_ptr<VertexList>* vertices, std::unique_ptr<PolygonSet>* polygons) override;

  float size = 3.0f;
  std::vector<std::unique_ptr<ModeledGroup>> groups;

 private:
  // Any fault of finding or reading the file becomes PModeledExceptionX.
  void LoadOrThrow(const std::function<Atlas::FS_Locator()>& locate);
  void Load(const Atlas::FS_Locator& file);
  void ReadModel(Atlas::Strm_Stream& s, std::uint32_t size);
  void ComputeBounds();
  // Runs the base operation with each group's lists in the base fields.
  template <class Op>
  bool EachGroup(Op op);
};
