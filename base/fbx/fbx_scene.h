#pragma once
// The interpretation of an FBX node tree (fbx_node.h) into a scene: objects
// and their properties, the connections between them, the model hierarchy
// with attributes, meshes, materials, skins and shapes, and the takes with
// their curves.  6.x files name objects ("Model::Cube") and keep meshes,
// shapes and attributes in the models; 7.x files number objects and connect
// geometry, attributes, deformers and animation stacks by id.
//
// Curves are named by paths: "Transform|T|X" (T, R, S and X, Y, Z),
// "Color|X", "Intensity", "Cone angle", "Fog", "Roll", "Deform|<shape>".
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/fbx/fbx_curve.h"
#include "base/fbx/fbx_matrix.h"
#include "base/fbx/fbx_node.h"
#include "base/fbx/fbx_time.h"

namespace Atlas {

class FS_Locator;
struct FbxReadLimits;

// One "P" (7.x) or "Property" (6.x) line.
struct FbxPropertyValue {
  std::string type;
  std::vector<double> numbers;
  std::string text;
};

class FbxProperties {
 public:
  void Read(const FbxNode* table, bool v7);
  const FbxPropertyValue* Find(std::string_view name) const;
  double Number(std::string_view name, double fallback, std::size_t index = 0) const;
  // Held at the range of int (of 64 bits for Ticks).
  int Int(std::string_view name, int fallback) const { return FbxSaturate<int>(Number(name, fallback)); }
  std::int64_t Ticks(std::string_view name) const { return FbxSaturate<std::int64_t>(Number(name, 0)); }
  FbxVector3 Vector(std::string_view name, const FbxVector3& fallback) const;
  std::string_view Text(std::string_view name) const;

 private:
  std::map<std::string, FbxPropertyValue, std::less<>> items_;
};

struct FbxObject {
  std::int64_t id = 0;
  std::string kind;      // the node's name: Model, Geometry, NodeAttribute, Deformer, ...
  std::string name;      // without its class: "Cube"
  std::string subclass;  // Mesh, Null, Camera, Skin, Cluster, BlendShape, ...
  const FbxNode* node = nullptr;
  FbxProperties properties;
  // Connections into this object, in file order: objects (OO) and objects
  // bound to one of its properties (OP).
  std::vector<FbxObject*> sources;
  std::vector<std::pair<FbxObject*, std::string>> propertySources;
  std::vector<FbxObject*> destinations;
};

// A layer element: values by mapping ("ByControlPoint", "ByPolygonVertex",
// "ByPolygon", "AllSame") and reference ("Direct", "IndexToDirect").
struct FbxLayerElement {
  bool present = false;
  std::string mapping;
  std::string reference;
  std::vector<double> values;
  std::vector<std::int64_t> indices;
};

struct FbxShape {
  std::string name;
  std::vector<std::int64_t> indexes;
  std::vector<double> offsets;  // x, y, z added to each indexed control point at 100
  double percent = 0;
};

struct FbxModel;

struct FbxCluster {
  FbxModel* bone = nullptr;
  std::vector<std::int64_t> indexes;
  std::vector<double> weights;
  FbxMatrix transform, transformLink;
  int mode = 0;  // 0 normalise, 1 additive, 2 total
};

struct FbxMesh {
  std::vector<double> points;            // x, y, z per control point
  std::vector<std::int64_t> corners;     // control point of every corner
  std::vector<std::size_t> polygonStarts;  // first corner of each polygon, and one past the last
  FbxLayerElement normals, uv, materials;
  std::vector<FbxShape> shapes;
  std::vector<FbxCluster> clusters;

  std::size_t PointCount() const { return points.size() / 3; }
  std::size_t PolygonCount() const { return polygonStarts.empty() ? 0 : polygonStarts.size() - 1; }
  std::size_t PolygonSize(std::size_t p) const { return polygonStarts[p + 1] - polygonStarts[p]; }
};

// A NURBS surface, or a 6.x patch, as the file describes it; the program
// tessellates it.  Control point (u, v) is entry u + v x count u.
struct FbxSurface {
  // Patch types by direction.
  enum PatchType : int { kBezier = 0, kBezierQuadric = 1, kCardinal = 2, kBSpline = 3, kLinear = 4 };
  bool patch = false;
  int orderU = 0, orderV = 0;  // NURBS: degree + 1
  int patchTypeU = kBezier, patchTypeV = kBezier;
  int countU = 0, countV = 0;
  int stepU = 4, stepV = 4;  // the file's samples per span, at least 1
  std::vector<double> points;  // x, y, z, w per control point
  std::vector<double> knotsU, knotsV;  // NURBS: count + order each, never decreasing
};

struct FbxMaterial {
  std::string name;
  FbxVector3 ambient{}, diffuse{}, specular{}, emissive{};
  double opacity = 1, shininess = 0, reflectivity = 0;
};

// Attribute types as the kit numbers them; kFbxNoAttribute for none.
enum FbxAttributeType : int {
  kFbxNoAttribute = -1, kFbxUnidentified = 0, kFbxNull = 1, kFbxMarker = 2, kFbxSkeleton = 3, kFbxMesh = 4,
  kFbxNurbs = 5, kFbxPatch = 6, kFbxCamera = 7, kFbxCameraSwitcher = 8, kFbxLight = 9, kFbxOpticalReference = 10,
  kFbxOpticalMarker = 11,
};

class FbxScene;

// The scene's fog ("FogOptions", at the top or in "Version5").
struct FbxFog {
  bool enabled = false;
  int mode = 0;  // 0 linear, 1 exponential, 2 squared exponential
  FbxVector3 color{1, 1, 1};
  double start = 0, end = 0;
};

struct FbxModel {
  std::string name;
  FbxObject* object = nullptr;     // null for the root
  FbxObject* attribute = nullptr;  // 7.x attribute or geometry; the model itself in 6.x
  FbxModel* parent = nullptr;      // null for the root only
  std::vector<FbxModel*> children;  // in file order
  FbxModel* target = nullptr;      // a camera's or light's look-at model
  int attributeType = kFbxNoAttribute;
  int skeletonType = 0;  // 0 root, 1 limb, 2 limb node, 3 effector
  std::unique_ptr<FbxMesh> mesh;
  std::unique_ptr<FbxSurface> surface;  // NURBS and patches
  std::vector<const FbxMaterial*> materials;  // in connection order
  const FbxScene* scene = nullptr;

  const FbxProperties& Properties() const;
  // A camera's or light's values: the attribute's table in 7.x, the model's in 6.x.
  const FbxProperties& AttributeProperties() const;
  int InheritType() const;
  int RotationOrder() const;
};

struct FbxTake {
  std::string name;
  FbxTime localStart, localStop;
  std::map<std::pair<const FbxModel*, std::string>, FbxCurve, std::less<>> curves;
};

// Models nested deeper than this are refused.
inline constexpr std::size_t kFbxMaxModelDepth = 512;

class FbxScene {
 public:
  // Interprets the tree; refuses, with FbxFormatErrorX, what cannot be a scene
  // (a connection of an object to itself, a cycle in the hierarchy, indices
  // outside their arrays, curves whose arrays disagree).
  explicit FbxScene(FbxDocument document);
  FbxScene(const FbxScene&) = delete;
  FbxScene& operator=(const FbxScene&) = delete;

  std::uint32_t Version() const { return document_.version; }
  const FbxDocument& Document() const { return document_; }
  const FbxModel& Root() const { return *models_.front(); }
  // Every model, the root first, depth first in file order.
  std::vector<const FbxModel*> Models() const;
  const FbxModel* FindModel(std::string_view name) const;
  const std::deque<FbxObject>& Objects() const { return objects_; }

  int TimeMode() const { return timeMode_; }
  double FrameRate() const { return FbxFrameRate(timeMode_, customRate_); }
  FbxTime OneFrame() const { return FbxTime::FromFrame(0, 0, 0, 1, 0, timeMode_, customRate_); }
  FbxVector3 AmbientColor() const { return ambient_; }
  const FbxFog& Fog() const { return fog_; }

  const std::vector<FbxTake>& Takes() const { return takes_; }
  std::vector<std::string> TakeNames() const;
  const FbxTake* TakeInfo(std::string_view name) const;
  const std::string& CurrentTakeName() const { return currentTake_; }
  // False, changing nothing, for a name the file has no take of.
  bool SetCurrentTake(std::string_view name);

  // The curve of a path in the current take, or null.
  const FbxCurve* Curve(const FbxModel& model, std::string_view path) const;
  // The curve's value at a time; without a curve the model's own value of
  // that path (every path a model has answers).
  double Evaluate(const FbxModel& model, std::string_view path, FbxTime t) const;
  FbxVector3 EvaluateVector(const FbxModel& model, std::string_view group, FbxTime t) const;

  // The model's local transform from its translation, rotation offset and
  // pivot, pre- and post-rotation, rotation order, scaling offset and pivot;
  // its global one through its parents by their inheritance (0 RrSs, 1 RSrs,
  // 2 Rrs); the geometric transform that applies to its geometry only.
  FbxMatrix LocalTransform(const FbxModel& model, FbxTime t) const;
  FbxMatrix GlobalTransform(const FbxModel& model, FbxTime t) const;
  FbxMatrix GeometricTransform(const FbxModel& model) const;

 private:
  void ReadObjects();
  void ReadConnections();
  void BuildModels();
  void ReadMesh(FbxModel& model);
  void ReadSurface(FbxModel& model);
  void ReadDeformers(FbxModel& model, FbxObject& geometry);
  void ReadTakes();
  void ReadTakes6(const FbxNode& takes);
  void ReadStacks7();
  FbxObject* FindObject(std::int64_t id);
  double StaticValue(const FbxModel& model, std::string_view path) const;

  FbxDocument document_;
  bool v7_ = false;
  std::deque<FbxObject> objects_;
  std::map<std::int64_t, FbxObject*> byId_;
  std::map<std::string, std::int64_t, std::less<>> byName_;  // 6.x "Model::Cube"
  std::deque<std::unique_ptr<FbxModel>> models_;
  std::map<const FbxObject*, FbxModel*> modelOf_;
  std::deque<FbxMaterial> materials_;
  std::map<const FbxObject*, const FbxMaterial*> materialOf_;
  std::vector<FbxTake> takes_;
  std::string currentTake_;
  int timeMode_ = kFbxTimeDefault;
  double customRate_ = 30;
  FbxVector3 ambient_{0, 0, 0};
  FbxFog fog_;
};

// Reads and interprets a file.
std::unique_ptr<FbxScene> FbxReadScene(const FS_Locator& file, const FbxReadLimits& limits);

}  // namespace Atlas
