#pragma once
// The kit's meshes: control points, polygons, texture coordinates, layers of
// normals and materials, shapes with their deformation curves, links to
// bones, surface materials, and the geometry converter.  A mesh is the
// node's own copy of what the file holds, so the converter and the normal
// computation change it in place.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "animator/interchange/fbx/kit/fbx_kit.h"

namespace Atlas {

// Mapping modes: 1 by control point, 2 by polygon corner, 3 by polygon,
// 5 all the same; reference modes: 0 direct, 1 by index, 2 index to direct.
enum KFbxMappingMode : int { kFbxMapNone = 0, kFbxMapByControlPoint = 1, kFbxMapByPolygonVertex = 2,
                             kFbxMapByPolygon = 3, kFbxMapAllSame = 5 };
enum KFbxReferenceMode : int { kFbxDirect = 0, kFbxIndex = 1, kFbxIndexToDirect = 2 };
enum KFbxLayerType : int { kFbxLayerNormals = 1, kFbxLayerMaterials = 2 };

struct KFbxLayerElement {
  int mappingMode = kFbxMapNone;
  int referenceMode = kFbxDirect;
  std::vector<KFbxVector4> direct;  // normals (materials: none; they are the node's)
  std::vector<int> index;
};

struct KFbxSurfaceMaterial {
  std::string name;
  KFbxVector4 ambient{}, diffuse{}, specular{}, emissive{};  // red, green, blue, alpha
  double opacity = 1, shininess = 0, reflectivity = 0;
};

class KFbxLink {
 public:
  KFbxLink(const FbxCluster& cluster, KFbxNode* bone) : cluster_(cluster), bone_(bone) {}
  KFbxNode* GetLink() const { return bone_; }
  int GetLinkMode() const { return cluster_.mode; }
  KFbxXMatrix GetTransformMatrix() const { return KFbxXMatrix(cluster_.transform); }
  KFbxXMatrix GetTransformLinkMatrix() const { return KFbxXMatrix(cluster_.transformLink); }
  const std::vector<std::int64_t>& GetControlPointIndices() const { return cluster_.indexes; }
  const std::vector<double>& GetControlPointWeights() const { return cluster_.weights; }

 private:
  const FbxCluster& cluster_;
  KFbxNode* bone_;
};

// The polygon mesh a surface becomes: its points, polygons of point
// indices, and each point's place (u, v) on the surface.
struct KFbxTessellation {
  std::vector<KFbxVector4> points;
  std::vector<std::vector<int>> polygons;
  std::vector<std::array<double, 2>> uv;  // one per point
};

class KFbxMesh {
 public:
  KFbxMesh(const KFbxNode& node, const std::map<const FbxModel*, KFbxNode*>& nodes);
  // A tessellated surface: texture coordinates by control point, and the
  // node's first material over every polygon.  Polygons naming a point the
  // tessellation lacks are left out.
  KFbxMesh(const KFbxNode& node, KFbxTessellation tessellation);
  // The node the mesh belongs to.
  const KFbxNode& GetNode() const { return node_; }

  int GetControlPointsCount() const { return static_cast<int>(points_.size()); }
  const std::vector<KFbxVector4>& GetControlPoints() const { return points_; }
  int GetPolygonCount() const { return static_cast<int>(starts_.size()) - 1; }
  int GetPolygonSize(int p) const;
  // -1 outside the mesh.
  int GetPolygonVertex(int p, int corner) const;
  int GetTextureUVIndex(int p, int corner) const;
  const std::vector<std::array<double, 2>>& GetTextureUV() const { return uv_; }
  int GetTextureUVMappingMode() const { return uvMapping_; }
  // Null when the mesh has no layer of the type.
  const KFbxLayerElement* GetLayer(int type) const;
  // Per control point, the normalised sum of its polygons' normals (their
  // corners counter-clockwise, or clockwise when asked); a point no polygon
  // turns stays zero.  Replaces the normal layer.
  void ComputeVertexNormals(bool clockwise);

  int GetShapeCount() const { return static_cast<int>(shapes_.size()); }
  // The control points as the shape moves them at 100.
  std::vector<KFbxVector4> GetShapeControlPoints(int shape) const;
  const KFCurve& GetShapeDeformCurve(int shape) const;
  int GetLinkCount() const { return static_cast<int>(links_.size()); }
  const KFbxLink& GetLink(int i) const { return links_[i]; }
  const std::vector<KFbxSurfaceMaterial>& GetMaterials() const { return materials_; }

  // Splits every polygon of more than three corners into a fan of
  // triangles, carrying corner and polygon values along.
  void Triangulate();

 private:
  const KFbxNode& node_;
  std::vector<KFbxVector4> points_;
  std::vector<int> corners_;
  std::vector<int> starts_;  // first corner of each polygon, and one past the last
  std::vector<std::array<double, 2>> uv_;
  std::vector<int> uvIndex_;  // by corner
  int uvMapping_ = kFbxMapNone;
  KFbxLayerElement normals_, materialLayer_;
  bool hasNormals_ = false, hasMaterials_ = false;
  std::vector<const FbxShape*> shapes_;
  std::vector<KFbxLink> links_;
  std::vector<KFbxSurfaceMaterial> materials_;
};

// Tessellates a surface; false when it makes no polygon of it.
using KFbxSurfaceTessellator = std::function<bool(const FbxSurface&, KFbxTessellation&)>;

// Turns a node's geometry into a polygon mesh in place.  Meshes are
// triangulated; NURBS and patches become the mesh the tessellator makes of
// them (the kit draws no surfaces itself), and their node a mesh node.
class KFbxGeometryConverter {
 public:
  void SetSurfaceTessellator(KFbxSurfaceTessellator tessellator) { tessellator_ = std::move(tessellator); }
  // False, the node as it was, without a mesh or surface, or when the
  // surface gives no polygon.
  bool TriangulateInPlace(KFbxNode& node);

 private:
  KFbxSurfaceTessellator tessellator_;
};

}  // namespace Atlas
