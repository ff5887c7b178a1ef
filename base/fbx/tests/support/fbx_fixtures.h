#pragma once
// Scenes described once and built into the node tree of either FBX
// generation: 6.x (objects named "Class::Name", Properties60, meshes inside
// their models, Takes with per-model channels) or 7.x (objects with 64-bit
// ids, Properties70, geometry and attributes as objects of their own,
// animation stacks, layers, curve nodes and curves).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/fbx/fbx_node.h"
#include "base/fbx/fbx_scene.h"

namespace Atlas::FbxTest {

using Vec3 = std::array<double, 3>;

struct MeshSpec {
  std::vector<double> points;              // x, y, z per control point
  std::vector<std::int64_t> polygonIndex;  // the last corner of each polygon as -(i + 1)
  std::vector<double> normals;             // by control point, direct
  std::vector<double> uv;                  // u, v
  std::vector<std::int64_t> uvIndex;       // by polygon corner, index to direct
  std::vector<std::string> materials;      // material names, all polygons use the first
};

// A NURBS surface (type "Nurbs": "Nurb" models in 6.x, "NurbsSurface"
// geometry in 7.x) or a patch (type "Patch").  Control point (u, v) is entry
// u + v x count u.
struct SurfaceSpec {
  int orderU = 4, orderV = 4;
  int countU = 0, countV = 0;
  int stepU = 4, stepV = 4;
  std::vector<double> points;  // x, y, z, w (patches may give x, y, z)
  std::vector<double> knotsU, knotsV;
  std::string patchTypeU = "Bezier", patchTypeV = "Bezier";
};

struct ModelSpec {
  std::string name;
  std::string type = "Null";  // Null, Mesh, LimbNode, Limb, Root, Camera, Light, Marker
  std::string parent;         // empty: a top-level node
  Vec3 translation{0, 0, 0}, rotation{0, 0, 0}, scaling{1, 1, 1};
  Vec3 rotationOffset{0, 0, 0}, rotationPivot{0, 0, 0}, preRotation{0, 0, 0}, postRotation{0, 0, 0};
  Vec3 scalingOffset{0, 0, 0}, scalingPivot{0, 0, 0};
  Vec3 geoTranslation{0, 0, 0}, geoRotation{0, 0, 0}, geoScaling{1, 1, 1};
  int rotationOrder = 0;
  int inheritType = 1;
  bool rotationActive = true;
  MeshSpec mesh;  // for Mesh
  SurfaceSpec surface;  // for Nurbs and Patch
  // Camera
  int apertureFormat = 0;
  double fieldOfView = 40;
  double filmWidth = 0.816, filmHeight = 0.612;
  // Light
  int lightType = 0;
  double coneAngle = 45;
  Vec3 color{1, 1, 1};
  double intensity = 100;
  std::string lookAt;  // target model
};

struct MaterialSpec {
  std::string name;
  Vec3 ambient{0, 0, 0}, diffuse{0.8, 0.8, 0.8}, specular{0, 0, 0}, emissive{0, 0, 0};
  double opacity = 1, shininess = 20, reflectivity = 0;
};

struct CurveSpec {
  std::string model;
  std::string channel;  // T, R, S (Lcl Translation, ...) or a blend shape's name
  int axis = 0;         // 0 X, 1 Y, 2 Z
  std::vector<std::int64_t> times;
  std::vector<double> values;
  char interpolation = 'L';  // C constant, L linear, U cubic (slopes below, per key)
  std::vector<double> rightSlopes, nextLeftSlopes;
};

struct TakeSpec {
  std::string name;
  std::int64_t start = 0, stop = 0;
  std::vector<CurveSpec> curves;
};

struct ClusterSpec {
  std::string bone;
  std::vector<std::int64_t> indexes;
  std::vector<double> weights;
  std::array<double, 16> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::array<double, 16> transformLink{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::string mode;  // "Normalize", "Additive", "Total1"; empty writes none
};

struct SkinSpec {
  std::string mesh;
  std::vector<ClusterSpec> clusters;
};

struct ShapeSpec {
  std::string mesh;
  std::string name;
  std::vector<std::int64_t> indexes;
  std::vector<double> offsets;  // moved positions minus the control points, x, y, z
  double percent = 0;
};

struct SceneSpec {
  std::vector<ModelSpec> models;
  std::vector<MaterialSpec> materials;
  std::vector<TakeSpec> takes;
  std::vector<SkinSpec> skins;
  std::vector<ShapeSpec> shapes;
  int timeMode = 6;  // 30 frames a second
  Vec3 ambient{0.1, 0.2, 0.3};
  bool fog = false;
  int fogMode = 1;
  Vec3 fogColor{0.5, 0.5, 0.5};
  double fogStart = 10, fogEnd = 200;
  std::string currentTake;
};

FbxNode BuildTree(const SceneSpec& scene, std::uint32_t version);

// The forms a fixture is written in; Load writes, reads and interprets it.
enum class Form { kBinaryRaw, kBinaryCompressed, kAscii };
struct FileForm {
  std::uint32_t version;
  Form form;
};
const std::vector<FileForm>& EveryForm();  // binary 6100, 7400, 7500 both ways, ASCII 6100 and 7300
std::string FormName(const FileForm& f);
std::vector<std::uint8_t> WriteFile(const SceneSpec& scene, const FileForm& f);
std::unique_ptr<FbxScene> Load(const SceneSpec& scene, const FileForm& f);

inline constexpr std::int64_t kTicksPerSecond = 46186158000;

// A linear curve, and a one-second take of curves made the current take.
CurveSpec Keys(std::string model, std::string channel, int axis, std::vector<std::int64_t> times,
               std::vector<double> values);
void AddTake(SceneSpec& scene, std::string name, std::vector<CurveSpec> curves);

// The fixtures.
MeshSpec CubeMesh();
SceneSpec CubeScene();
SceneSpec TwoMeshesSharingAMaterial();
SceneSpec CameraScene();     // aperture format 4
SceneSpec SpotLightScene();  // cone 8 degrees
SceneSpec SkinnedScene();    // three bones, a skin cluster each, a take of 30 frames
SceneSpec BlendShapeScene(); // a shape at 50
SceneSpec ReversedTakeScene();  // a take whose stop lies before its start
// "Sheet": a bilinear NURBS surface from (0, 0, 0) to (2, 1, 0), 2 x 2
// points, step 3; "Bump": a 4 x 4 cubic Bezier patch over (0..3, 0..3) with
// its four inner points raised to z 1, step 2.
SceneSpec SurfaceScene();

}  // namespace Atlas::FbxTest
