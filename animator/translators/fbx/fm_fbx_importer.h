#pragma once
// The polygon meshes of an FBX scene the kit has read, turned into groups of
// the import target.  The scene import calls the converters node by node;
// the module is never registered and reads no stream itself.  Points keep
// the file's control points (no split per corner); vertices are numbered by
// their (point, texture coordinate) pair.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "animator/interchange/fbx/kit/fbx_kit.h"
#include "animator/translators/bab_material.h"
#include "animator/translators/bab_modules.h"
#include "base/fourcc.h"

namespace Atlas {
class KFbxMesh;
}

namespace BabelLib {

class Bab_ImportTarget;
class Bab_CoordinateTarget;
class Bab_PolygonTarget;

// One polygon corner.  Keys compare point, then normal and texture
// coordinate where the first key has them.
struct FBXCorner {
  int point = 0;
  bool hasNormal = false;
  bool hasTexture = false;
  int normal = 0;
  int texture = 0;
};

struct FBXCornerLess {
  bool operator()(const FBXCorner& a, const FBXCorner& b) const;
};

// What one converter call gathers; points, normals and texture coordinates
// are in the program's axes (z negated).
struct FBXMeshStore {
  std::vector<std::array<double, 3>> points, normals, textures;
  // By map number; only map 0 is used.
  std::vector<std::map<FBXCorner, int, FBXCornerLess>> vertexMaps;
  // The vertex number of a corner in a map, numbering a new key next.
  int VertexOf(int map, const FBXCorner& corner, bool& isNew);
};

// Adds one polygon; a corner naming a point, normal or texture coordinate
// the store lacks raises Bab_FormatErrorX.
void FBXFaceBuilder(const std::vector<FBXCorner>& corners, FBXMeshStore& store, Bab_PolygonTarget* polygons,
                    Bab_CoordinateTarget* coordinates, int map, int polygonIndex);

// For each control point, the vertex numbers the converter gives the corners
// made from it; `lists` gets one entry per control point.  Vertices are
// numbered as first met, so the corners are walked in the order the group's
// converter took them: last first, or first to last (`forward`) for the full
// converter with the clockwise flag.
void FBXControlPointCorners(Atlas::KFbxNode& node, bool clockwise, std::vector<std::vector<int>>& lists,
                            bool forward = false);

// The control points deformed in place: by the shapes' curves at a time,
// and by the links' linear blend (`meshGlobal` the mesh's own placement the
// links are taken against).
void FBXBlendShapes(const Atlas::KFbxNode& node, const Atlas::KFbxMesh& mesh, Atlas::KTime time,
                    std::vector<Atlas::KFbxVector4>& points);
void FBXApplyLinks(const Atlas::FbxMatrix& meshGlobal, const Atlas::KFbxMesh& mesh, Atlas::KTime time,
                   std::vector<Atlas::KFbxVector4>& points);

// The small matrix steps of the linear blend.
void FBXMatrixScale(Atlas::FbxMatrix& m, double factor);
void FBXMatrixAddToDiagonal(Atlas::FbxMatrix& m, double value);
void FBXMatrixAdd(Atlas::FbxMatrix& m, const Atlas::FbxMatrix& other);
// T * R * S of the node's geometric translation, rotation and scaling.
Atlas::FbxMatrix FBXGeometricTransform(const Atlas::KFbxNode& node);

class Fm_FBXImporter : public Bab_Importer {
 public:
  static constexpr std::uint32_t kFormatCode = Atlas::MakeFourCC("FBX0");

  std::uint32_t GetFormatCode() const override { return kFormatCode; }
  const char* GetExtensions() const override { return "fbx"; }
  const char* GetDescription() const override { return "Alias .fbx file"; }
  bool Probe(Atlas::Strm_Stream&) override { return true; }
  // The scene import converts node by node; a stream brings nothing.
  void Import(Bab_ImportTarget&, Atlas::Strm_Stream&, ImportOptions&) override {}
  std::unique_ptr<Bab_Importer> Clone() const override { return std::make_unique<Fm_FBXImporter>(); }

  // The full converter: normals smoothed across the mesh (within the angle
  // when asked), polygons reversed unless clockwise, shapes and skin at
  // time 0 when asked.  Option words A and B and the calculate-normals flag
  // are the caller's, to choose this converter.
  void ConvertMesh(Bab_ImportTarget& target, Atlas::KFbxNode& node, int optionsA, int optionsB,
                   bool useSmoothingAngle, double smoothingAngle, bool calculateNormals, bool clockwise, int group,
                   std::vector<Bab_Material>& materials, bool useMaterials, bool deformations);
  // The plain converter: the kit's vertex normals, polygons always reversed.
  void ConvertMeshPlain(Bab_ImportTarget& target, Atlas::KFbxNode& node, bool clockwise, int group,
                        std::vector<Bab_Material>& materials, bool useMaterials);
};

// The material the mesh's first material layer gives (both converters).
Bab_Material FBXLayerMaterial(const Atlas::KFbxMesh& mesh);

}  // namespace BabelLib
