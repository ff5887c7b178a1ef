#pragma once
// The parts a character becomes (front and back faces, sides, bevels), read
// by grouping and export through one interface, and the errors building
// them raises.
#include <cstdint>
#include <vector>

#include "animator/text3d/bvl_quad_curve.h"
#include "animator/text3d/glyph_outline.h"
#include "animator/text3d/strip_mesh.h"
#include "animator/text3d/text_tool_settings.h"

namespace Glyphar {

class Mod_ExceptionX {
 public:
  virtual ~Mod_ExceptionX() = default;
};
class Mod_SelfIntersectingX : public Mod_ExceptionX {};
// A hole does not start inside its outer contour.
class Mod_InvalidCurvesX : public Mod_ExceptionX {};
// The triangulation found no triangle in a region of three or more points.
class Mod_CantTriangulateX : public Mod_ExceptionX {};

// Vertices and facets are numbered through the part's pieces in order.  An
// index at or past the count leaves the output unchanged (GetFacet: empty).
class Mod_Part {
 public:
  virtual ~Mod_Part() = default;
  virtual std::int32_t NumVertices() const = 0;
  virtual std::int32_t NumFacets() const = 0;
  virtual void GetVertex(std::int32_t index, Bvl_Point& position) const = 0;
  virtual void GetFacet(std::int32_t index, IndexList& vertices) const = 0;
  virtual const RGBColor& GetColor() const = 0;
  virtual void GetVertexNormal(std::int32_t index, Bvl_Point& normal) const = 0;
};

// A colour control's value: red the third byte from the least significant,
// green the second, blue the first.
RGBColor PartColorFromControl(std::uint32_t value);

struct Mod_FacePiece {
  std::vector<Bvl_Point> vertices;
  std::vector<IndexList> facets;
};

// The triangulated regions of a glyph at one depth; the front faces -z, the
// back +z.
class Mod_Face : public Mod_Part {
 public:
  std::int32_t NumVertices() const override;
  std::int32_t NumFacets() const override;
  void GetVertex(std::int32_t index, Bvl_Point& position) const override;
  void GetFacet(std::int32_t index, IndexList& vertices) const override;
  const RGBColor& GetColor() const override { return color_; }
  void GetVertexNormal(std::int32_t index, Bvl_Point& normal) const override;

 protected:
  Mod_Face(const RGBColor& color, double normalZ) : color_(color), normalZ_(normalZ) {}
  std::vector<Mod_FacePiece> pieces_;
  RGBColor color_;
  double normalZ_;
};

class Mod_FrontFace : public Mod_Face {
 public:
  // Raises Mod_SelfIntersectingX, Mod_InvalidCurvesX, Mod_CantTriangulateX.
  Mod_FrontFace(const std::vector<Fnt_Shape>& shapes, float z, const RGBColor& color);
};

class Mod_BackFace : public Mod_Face {
 public:
  Mod_BackFace(const std::vector<Fnt_Shape>& shapes, float z, const RGBColor& color);
  // On the offset rings; only the outer ring is tested for crossings.
  Mod_BackFace(const std::vector<Bvl_Shape>& shapes, float z, const RGBColor& color);
};

}  // namespace Glyphar

namespace Glyphar {

// A part made of loop meshes, one list of loops per shape: the outer loop's
// first, then the holes' in order.
template <class Loop>
class Mod_LoopPart : public Mod_Part {
 public:
  std::int32_t NumVertices() const override { return shapes_.VertexCount(); }
  std::int32_t NumFacets() const override { return shapes_.FacetCount(); }
  void GetVertex(std::int32_t index, Bvl_Point& position) const override {
    if (index >= 0 && index < NumVertices()) position = shapes_.Position(index);
  }
  void GetFacet(std::int32_t index, IndexList& vertices) const override {
    vertices.clear();
    if (index >= 0 && index < NumFacets()) shapes_.AppendFacet(index, vertices, 0);
  }
  const RGBColor& GetColor() const override { return color_; }
  void GetVertexNormal(std::int32_t index, Bvl_Point& normal) const override {
    if (index >= 0 && index < NumVertices()) normal = shapes_.Normal(index);
  }

 protected:
  explicit Mod_LoopPart(const RGBColor& color) : color_(color) {}
  RGBColor color_;
  Mod_MeshList<Mod_MeshList<Loop>> shapes_;
};

// The sides between two depths.
class Mod_Extrusion : public Mod_LoopPart<Mod_LoopSide> {
 public:
  Mod_Extrusion(const std::vector<Fnt_Shape>& shapes, float depthA, float depthB, bool smooth,
                double smoothingAngle, const RGBColor& color);
  // Along the offset rings.
  Mod_Extrusion(const std::vector<Bvl_Shape>& shapes, float depthA, float depthB, bool smooth,
                double smoothingAngle, const RGBColor& color);
};

// The most steps a rounded bevel profile takes; a negative count is 0.
inline constexpr std::int32_t kMaxBevelSteps = 1000;
std::uint16_t BevelStepCount(std::int32_t bevelSteps);

// From the outline at depthA to the offset ring at depthB.
class Mod_FrontBevel : public Mod_LoopPart<Bvl_ProfileStrip> {
 public:
  Mod_FrontBevel(const std::vector<Bvl_Shape>& shapes, float depthA, float depthB, bool smooth,
                 double smoothingAngle, std::int32_t bevelSteps, const RGBColor& color);
};

class Mod_BackBevel : public Mod_LoopPart<Bvl_ProfileStrip> {
 public:
  Mod_BackBevel(const std::vector<Bvl_Shape>& shapes, float depthA, float depthB, bool smooth,
                double smoothingAngle, std::int32_t bevelSteps, bool profileFlag, const RGBColor& color);
};

}  // namespace Glyphar
