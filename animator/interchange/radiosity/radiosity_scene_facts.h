#pragma once
// What the radiosity scene text says of one light or group, gathered from
// the scene at time 0, so that the writer only formats.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/math/matrix4.h"

struct Element;

using RadiosityRGB = std::array<float, 3>;

struct RadiosityMeshFacts {
  std::vector<double> vertices;  // x, y, z
  std::vector<double> normals;
  std::vector<std::array<float, 4>> colours;  // red, green, blue, alpha 0-1
  std::vector<double> texture;                // x, y, z per entry
  std::vector<std::vector<std::int32_t>> polygons;
  std::vector<std::array<std::uint8_t, 3>> polygonColours;  // red, green, blue per polygon
};

struct RadiosityGroupFacts {
  std::string name;
  bool visible = true;
  bool attachment = false;  // a plug-in generates the geometry
  bool deformed = false;    // skinned, deformed or carrying deformer data
  bool singleSided = false;
  bool reverseWinding = false;
  bool singleColour = false;
  RadiosityRGB colour{};     // diffuse colour times its strength, 0-1
  RadiosityRGB luminance{};  // luminance colour times its strength
  std::optional<double> emission;     // the source is a group or material
  std::optional<double> reflectance;
  Atlas::Matrix4 world;
  Atlas::FS_Locator modelFile;
  std::int32_t modelIndex = 0;
  RadiosityMeshFacts mesh;
  bool hasMesh = false;
};

enum class RadiosityLightShape { kSphere, kCup, kTube, kMesh, kGroup, kNone };

struct RadiosityLightFacts {
  std::int32_t kind = 4;  // 4 light, 5 group, 22 lighting stage
  std::string name;
  bool visible = true;
  std::int32_t lightType = 0;
  bool twoSided = false;
  RadiosityRGB colour{};
  double intensity = 1.0;
  std::optional<double> lux;
  Atlas::Matrix4 world;  // with the geometry's scale
  RadiosityLightShape shape = RadiosityLightShape::kSphere;
  double radius = 0;
  double innerAngle = 0, outerAngle = 0;  // half cones, degrees
  RadiosityRGB innerColour{1, 1, 1};
  double direction[3] = {};
  RadiosityMeshFacts mesh;               // kMesh
  std::unique_ptr<RadiosityGroupFacts> group;  // kGroup, and a group used as a light
};

// Gathers the facts of the scene's elements.
class RadiositySceneFacts {
 public:
  virtual ~RadiositySceneFacts() = default;
  virtual RadiosityLightFacts LightFacts(Element* light) = 0;
  virtual RadiosityGroupFacts GroupFacts(Element* group) = 0;
  virtual std::int32_t SceneLightCount() = 0;
  virtual std::int32_t SceneGroupCount() = 0;
};

// The facts as the element model holds them.
RadiositySceneFacts& RadiosityElementFacts();
