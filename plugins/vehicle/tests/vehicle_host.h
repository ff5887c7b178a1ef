#pragma once
// The vehicle plug-in in the shared test host, over a scripted scene: a
// table of objects (ids, kinds, names, parents, flags, vertices in the
// plug-in's frame, transforms and pivots) that 'UOBJ', 'GETG', 'GARV',
// 'TOBJ', 'GLNK', 'SLNK', 'DELG' and 'GCHI' answer from.  The test program
// defines the host API itself (dialogs on the headless backend), with a
// scratch folder holding "Vehicle.rsc" as the plug-in's home.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "plugins/kit/tests/host/plugin_test_host.h"

namespace vehicle_test {

namespace fs = std::filesystem;

using Point = std::array<double, 3>;

struct SceneObject {
  PlugInObjectId id = 0;
  std::uint32_t kind = 0;
  std::string name;
  PlugInObjectId parent = 0;
  std::uint32_t flags = 1;  // bit 0: visible
  std::vector<Point> vertices;
  double transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool hasLink = true;
  PlugInLinkRecord link{};

  Point Pivot() const { return {link.linkOffset[0], link.linkOffset[1], link.linkOffset[2]}; }
  void Translate(double x, double y, double z) {
    transform[12] = x, transform[13] = y, transform[14] = z;
  }
};

inline constexpr PlugInObjectId kPlugInObject = 100;

class VehicleHost : public plugin_test::PlugInTestHost {
 public:
  explicit VehicleHost(const char* plugin = VEHICLE_PLUGIN);

  std::vector<SceneObject> scene;  // in the host's enumeration order
  std::int32_t positionKeys = 0;   // what 'GCHI' answers for the position channel

  SceneObject& Object(PlugInObjectId id);
  SceneObject& Add(PlugInObjectId id, const char* kind, const std::string& name, PlugInObjectId parent);
  // The plug-in's group, the "Chassis" box and four wheels with axles along
  // x (extents 40 along x, 100 across), their pivots off their centres.
  void FourWheelCar();

  // Blocks of one code the plug-in sent since the last ClearRecords.
  std::vector<std::vector<unsigned char>> Blocks(std::uint32_t code) const;

  std::int32_t CallPlain(std::uint32_t selector);
  // 'GENM' with the rig request in the second block of blockSize bytes;
  // the block as it was afterwards.
  std::int32_t RequestRig(std::vector<unsigned char>& block, std::int32_t replyOffset = 0,
                          std::uint32_t request = 0x47455444 /* GETD */, std::size_t blockSize = 4096);

 protected:
  bool AnswerMore(std::uint32_t code, void* block, std::int32_t& answer) override;

 private:
  bool Descends(const SceneObject& o) const;
};

// Wheel points: two rings of 36 about the centre, axle along x (axis 0) or z.
std::vector<Point> Cylinder(Point centre, double radius, double width, int axis);
std::vector<Point> Box(Point minimum, Point maximum);

// The plug-in's home folder of the test, with the resource file in it
// (programs that define the host API).
const fs::path& Home();

std::uint32_t BigEndianWord(const std::vector<unsigned char>& bytes, std::size_t at);
float BigEndianFloat(const std::vector<unsigned char>& bytes, std::size_t at);

}  // namespace vehicle_test
