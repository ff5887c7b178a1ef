// Projects built by the program's own code, saved, opened again, handed off
// by the render driver and rendered by the renderer process to PNG files.
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/elements/tests/halves_image.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/handoff/render_driver.h"
#include "animator/media/image_output_spec.h"
#include "animator/program/program_services.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/fact_records.h"
#include "animator/scene/world_record.h"
#include "animator/scene/group_element.h"
#include "animator/shell/app_setup.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/files/strm_memory_stream.h"
#include "base/tests/resource_test_files.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Rgba {
  std::vector<std::uint8_t> bytes;
  int width = 0, height = 0;
  const std::uint8_t* At(int x, int y) const { return &bytes[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4]; }
};

Rgba ReadPng(const std::string& path) {
  Rgba out;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGBA;
  out.bytes.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr)) return {};
  out.width = int(image.width);
  out.height = int(image.height);
  return out;
}

// An object file of one group: a sphere of the radius about the origin
// (`segments` around, half as many rings), or with `plane` a square of side
// 2 x radius in the plane y = 0 (y is up); either raised by `lift` along y.
// Every facet is opaque white.
void WriteObjectFile(const fs::path& path, double radius, bool plane, double lift = 0, int segments = 64) {
  using namespace FactIds;
  using rendered_scene::WhiteFacet;
  std::vector<std::array<float, 3>> points;
  std::vector<ObjectPolygon> facets;
  auto facet = [&](std::initializer_list<std::uint32_t> indices) { facets.push_back(WhiteFacet(indices)); };
  if (plane) {
    const float r = float(radius);
    const float y = float(lift);
    points = {{-r, y, -r}, {-r, y, r}, {r, y, r}, {r, y, -r}};
    facet({1, 2, 3, 4});
  } else {
    const int rings = segments / 2;
    points.push_back({0, 0, float(radius)});
    for (int i = 1; i < rings; ++i) {
      const double theta = M_PI * i / rings;
      for (int j = 0; j < segments; ++j) {
        const double phi = 2 * M_PI * j / segments;
        points.push_back({float(radius * std::sin(theta) * std::cos(phi)), float(radius * std::sin(theta) * std::sin(phi)),
                          float(radius * std::cos(theta))});
      }
    }
    points.push_back({0, 0, float(-radius)});
    for (auto& p : points) p[1] += float(lift);
    const std::uint32_t bottom = std::uint32_t(points.size());
    auto at = [&](int ring, int j) { return std::uint32_t(2 + (ring - 1) * segments + (j % segments)); };
    for (int j = 0; j < segments; ++j) {
      facet({1, at(1, j), at(1, j + 1)});
      for (int i = 1; i + 1 < rings; ++i) facet({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
      facet({at(rings - 1, j + 1), at(rings - 1, j), bottom});
    }
  }
  const float r = float(radius);
  const float y = float(lift);
  const float box[6] = {-r, plane ? y : y - r, -r, r, plane ? y : y + r, r};
  rendered_scene::WriteGroupObjectFile(path, box, std::int32_t(points.size()), facets, [&](Atlas::Strm_Stream& s) {
    ChunkScope c(s, kCORD);
    for (const auto& p : points)
      for (float v : p) Atlas::Strm_WriteFloat(s, v);
    c.Complete();
  });
}

class RenderedProjectTest : public rendered_scene::RenderedSceneTest {
 protected:
  void AdjustOutput(ImageOutputSpec& output) override {
    output.qualityLevel = 7;  // millions of colours: no alpha channel, so the background is painted
  }

  // An object file imported into the scene: its group.
  Element* Import(const char* name, double radius, bool plane, double lift) {
    return RenderedSceneTest::Import(name, [&](const fs::path& file) { WriteObjectFile(file, radius, plane, lift); });
  }
  // The camera's background colour (0, 64, 128).
  static bool IsBackground(const std::uint8_t* p) { return p[0] == 0 && p[1] == 64 && p[2] == 128; }
  // A new project rendering one frame, the current one.
  bool NewScene(const char* name) {
    if (!NewProject(Atlas::FS_Locator((folder_ / name).c_str()))) {
      ADD_FAILURE() << LastAlert();
      return false;
    }
    UseTestOutput();
    gProjectTime.rangeMode = 3;
    return true;
  }
  // Saves the project, opens it again and answers its camera.
  Element* SaveAndReopen() {
    EXPECT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
    FreeScene();
    EXPECT_TRUE(OpenProject()) << LastAlert();
    return Element_FirstOfKind(kKindCamera);
  }

  // Hands the scene off through the camera and runs the renderer process
  // under the renderer's test host; the rendered frame.
  Rgba Render(Element* camera) {
    PlaceRenderer(REZARO_PATH);
    for (const auto& e : fs::directory_iterator(folder_ / "out")) fs::remove(e.path());
    EXPECT_TRUE(RenderToRenderer(camera, Atlas::FS_Locator(Control().c_str()), 0)) << LastAlert();
    lastControl_ = ControlBytes();
    const std::string text = RunHost();
    EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << status_;
    EXPECT_NE(text.find("error 0  0"), std::string::npos) << text;
    std::vector<fs::path> outputs;
    for (const auto& e : fs::directory_iterator(folder_ / "out")) outputs.push_back(e.path());
    EXPECT_EQ(outputs.size(), 1u);
    return outputs.empty() ? Rgba{} : ReadPng(outputs.front().string());
  }

  std::string lastControl_;  // the control file of the last render
};

TEST_F(RenderedProjectTest, ACamerasOwnFormatAndBackgroundColourComeOutInThePicture) {
  ASSERT_TRUE(NewScene("camera.prj"));
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr) << Element_CountOfKind(kKindCamera) << " " << Element_CountOfKind(kKindLight);
  OwnFormatAndBackground(camera);

  camera = SaveAndReopen();
  ASSERT_NE(camera, nullptr);
  const Rgba frame = Render(camera);
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 240);
  for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {0, 239}, {319, 239}}) {
    const std::uint8_t* p = frame.At(x, y);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0, 64, 128})) << x << ", " << y;
  }
}

// The world's linear fog (type 1 from 5 to 20, amounts 0 and 1, grey
// (128, 128, 128)) in a saved and reopened project: the empty corner keeps
// the background (0, 64, 128) and the sphere's front, 14
// before the camera, takes (14 - 5) / 15 of the way from its own colour to
// the fog's.
TEST_F(RenderedProjectTest, TheWorldsLinearFogGreysTheSphereByItsDepthAndLeavesTheBackground) {
  ASSERT_TRUE(NewScene("fog.prj"));
  MapsOff();
  ASSERT_NE(Import("sphere.fact", 1, false, 0), nullptr);
  Element* camera = Element_FirstOfKind(kKindCamera);
  OwnFormatAndBackground(camera);  // the background (0, 64, 128) is the camera's
  SetThree(camera, 1010, 15, 0, 0);
  SetThree(camera, 1100, 0, 0, 0);
  LightSetType(Element_FirstOfKind(kKindLight), 4);
  const Rgba clear = Render(SaveAndReopen());
  ASSERT_EQ(clear.width, 320);
  const std::uint8_t* own = clear.At(160, 120);
  ASSERT_GT(own[0] + own[1] + own[2], 30) << "no sphere in the middle";
  ASSERT_GT(std::abs(own[0] - 128) + std::abs(own[1] - 128) + std::abs(own[2] - 128), 60) << "far from the fog's grey";

  Element* world = Element_FirstOfKind(kKindWorld);
  WorldElement* w = World_Record(world);
  ASSERT_NE(w, nullptr);
  w->optionWord |= 1u;  // fog on
  w->fogType = 1;
  w->fogColourSource = 1;
  SetDouble(world, 2100, 5);
  SetDouble(world, 2110, 20);
  SetDouble(world, 2120, 0);
  SetDouble(world, 2130, 1);
  SetColour(world, 2140, 128, 128, 128);
  camera = SaveAndReopen();
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(ElementFlagTest(Element_FirstOfKind(kKindWorld), 0)) << "the project keeps the fog";
  const Rgba fogged = Render(camera);
  ASSERT_EQ(fogged.width, 320);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(fogged.At(0, 0)[k], (std::array<int, 3>{0, 64, 128})[k], 1) << "the corner";
    const double mix = own[k] + (128 - own[k]) * (14.0 - 5.0) / 15.0;
    EXPECT_NEAR(fogged.At(160, 120)[k], mix, 2) << "own " << int(own[k]);
  }
}

// A sphere of radius 1 imported from an object file into a new project,
// 10 from the camera on its axis, is handed off with its surface (its
// object record, material attributes and object file in the control file)
// and covers a disc of 1 / sqrt(99) of the focal length (lens 2 on a film 1
// high, 240 pixels: 480), 48.2 pixels, about the frame's centre.  Nothing
// but what the program does is set: the group renders and is active as the
// program made it.  An ambient light gives the disc one colour, so the
// share of an edge pixel the disc covers is its red (the background has
// none) over the middle's.
TEST_F(RenderedProjectTest, AnImportedSphereCoversADiscOfRadius48PixelsAboutTheCentre) {
  ASSERT_TRUE(NewScene("sphere.prj"));
  MapsOff();
  ASSERT_NE(Import("sphere.fact", 1, false, 0), nullptr);
  Element* camera = Element_FirstOfKind(kKindCamera);
  OwnFormatAndBackground(camera);
  SetThree(camera, 1010, 10, 0, 0);
  SetThree(camera, 1100, 0, 0, 0);
  LightSetType(Element_FirstOfKind(kKindLight), 4);

  camera = SaveAndReopen();
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(Element_CountOfKind(kKindGroup), 1);
  const Rgba frame = Render(camera);
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 240);
  for (const char* written : {"GIMN", "GATR", "sphere.fact"})
    EXPECT_NE(lastControl_.find(written), std::string::npos) << written;
  const double full = frame.At(160, 120)[0];
  ASSERT_GT(full, 20) << "no disc in the middle";
  double covered = 0, sumX = 0, sumY = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const double share = std::min(1.0, frame.At(x, y)[0] / full);
      covered += share;
      sumX += share * (x + 0.5);
      sumY += share * (y + 0.5);
    }
  EXPECT_NEAR(std::sqrt(covered / M_PI), 48.2, 1.0);
  EXPECT_NEAR(sumX / covered, 160, 1.0);
  EXPECT_NEAR(sumY / covered, 120, 1.0);
  EXPECT_TRUE(IsBackground(frame.At(160 + 52, 120)));
  EXPECT_TRUE(IsBackground(frame.At(160, 120 - 52)));
}

// A unit sphere standing on a floor 8 wide (y is up), seen from (10, 4, 0)
// looking at (0, 0.5, 0), lit by the project's one light as `place` sets it.
// Every point the cases look at lies in the plane z = 0, so on the frame's
// middle column; `Row` is where the point (x, height, 0) shows.
class LitSceneTest : public RenderedProjectTest {
 protected:
  static constexpr double kEye[3] = {10, 4, 0}, kAim[3] = {0, 0.5, 0};
  static constexpr double kFocal = 480;  // lens 2 on a film 240 pixels high

  // Where the point (x, height, z) shows: its column and row.  The view
  // looks along the plane z = 0, so z moves a point sideways only; which
  // side +z takes is left open (cases look at both sides alike).
  static std::pair<int, int> Pixel(double x, double height, double z) {
    double d[3], v[3] = {x - kEye[0], height - kEye[1], z - kEye[2]};
    double n = 0;
    for (int i = 0; i < 3; ++i) {
      d[i] = kAim[i] - kEye[i];
      n += d[i] * d[i];
    }
    n = std::sqrt(n);
    for (double& c : d) c /= n;
    // The camera's up: world y less its share along the view.
    double up[3] = {-d[1] * d[0], 1 - d[1] * d[1], -d[1] * d[2]};
    const double u = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    double depth = 0, above = 0;
    for (int i = 0; i < 3; ++i) {
      depth += v[i] * d[i];
      above += v[i] * up[i] / u;
    }
    return {int(std::floor(160 + kFocal * z / depth)), int(std::floor(120 - kFocal * above / depth))};
  }
  static int Row(double x, double height) { return Pixel(x, height, 0).second; }
  // The light's place; its type, colour and switches are the case's.
  template <class Place>
  Rgba Render(Place place) {
    if (!NewScene("lit.prj")) return {};
    MapsOff();
    if (!Import("floor.fact", 4, true, 0) || !Import("ball.fact", 1, false, 1)) return {};
    Element* camera = Element_FirstOfKind(kKindCamera);
    OwnFormatAndBackground(camera);
    SetThree(camera, 1010, kEye[0], kEye[1], kEye[2]);
    SetThree(camera, 1100, kAim[0], kAim[1], kAim[2]);
    place(Element_FirstOfKind(kKindLight));
    camera = SaveAndReopen();
    if (!camera) return {};
    return RenderedProjectTest::Render(camera);
  }
  static std::vector<int> Colour(const Rgba& f, double x, double height) {
    const int row = Row(x, height);
    if (row < 0 || row >= f.height) {
      ADD_FAILURE() << x << ", " << height << " lies outside the frame";
      return {-1, -1, -1};
    }
    const std::uint8_t* p = f.At(160, row);
    return {p[0], p[1], p[2]};
  }
  static int Level(const Rgba& f, double x, double height) {
    const std::vector<int> c = Colour(f, x, height);
    return std::max({c[0], c[1], c[2]});
  }
  // The brightest channel at a floor point (x, 0, z).
  static int FloorLevel(const Rgba& f, double x, double z) {
    const auto [column, row] = Pixel(x, 0, z);
    if (column < 0 || column >= f.width || row < 0 || row >= f.height) {
      ADD_FAILURE() << x << ", 0, " << z << " lies outside the frame";
      return -1;
    }
    const std::uint8_t* p = f.At(column, row);
    return std::max({p[0], p[1], p[2]});
  }
  static void Aim(Element* light, double x, double y, double z, double tx, double ty, double tz) {
    SetThree(light, 1010, x, y, z);
    SetThree(light, 1100, tx, ty, tz);
  }
};

// The points looked at: the sphere's middle facing the camera, its top, a
// point near its rim on the middle column, and floor points in front of it.
constexpr double kBallFront[2] = {0.95, 1.3}, kBallTop[2] = {0.2, 1.98}, kBallRim[2] = {0.35, 1.94};

TEST_F(LitSceneTest, TheFloorAndBallAreWhereTheCameraSeesThem) {
  // The rows predicted, checked on the scene lit from the camera: the
  // background shows above the ball's top and beyond the floor's far edge.
  const Rgba f = Render([](Element* light) {
    LightSetType(light, 1);
    Aim(light, kEye[0], kEye[1], kEye[2], kAim[0], kAim[1], kAim[2]);
  });
  ASSERT_EQ(f.width, 320);
  for (const auto& [x, h] : {std::pair{kBallFront[0], kBallFront[1]}, {kBallTop[0], kBallTop[1]}, {2.5, 0.0}, {3.5, 0.0}})
    EXPECT_NE(Colour(f, x, h), (std::vector<int>{0, 64, 128})) << x << ", " << h;
  // Over the ball's top the line of sight passes the floor's far edge.
  EXPECT_EQ(Colour(f, 0, 2.6), (std::vector<int>{0, 64, 128}));
  EXPECT_EQ(Colour(f, -4, 2.5), (std::vector<int>{0, 64, 128}));
}

TEST_F(LitSceneTest, ALightSwitchedOffLeavesTheSceneBlack) {
  const Rgba f = Render([](Element* light) {
    LightSetType(light, 3);
    Aim(light, 2.5, 4, 0, 2.5, 0, 0);
    SetDouble(light, 1000, 0);
  });
  ASSERT_EQ(f.width, 320);
  for (const auto& [x, h] : {std::pair{kBallFront[0], kBallFront[1]}, {kBallTop[0], kBallTop[1]}, {2.5, 0.0}, {3.5, 0.0}})
    EXPECT_EQ(Colour(f, x, h), (std::vector<int>{0, 0, 0})) << x << ", " << h;
}

TEST_F(LitSceneTest, ACameraLightMakesTheBallsMiddleBrighterThanItsRim) {
  const Rgba f = Render([](Element* light) {
    LightSetType(light, 1);
    Aim(light, kEye[0], kEye[1], kEye[2], kAim[0], kAim[1], kAim[2]);
  });
  ASSERT_EQ(f.width, 320);
  EXPECT_GT(Level(f, kBallFront[0], kBallFront[1]), Level(f, kBallRim[0], kBallRim[1]) + 20);
}

TEST_F(LitSceneTest, AnInfiniteLightStraightDownLightsTheFloorEvenly) {
  const Rgba f = Render([](Element* light) {
    LightSetType(light, 2);
    Aim(light, 0, 5, 0, 0, 0, 0);
  });
  ASSERT_EQ(f.width, 320);
  const int near = Level(f, 3.5, 0), far = Level(f, 2.0, 0);
  EXPECT_GT(near, 20);
  EXPECT_NEAR(near, far, 2);
  EXPECT_GT(Level(f, kBallTop[0], kBallTop[1]), Level(f, kBallFront[0], kBallFront[1]))
      << "light from above: the top brighter than the side facing the camera";
}

TEST_F(LitSceneTest, AnAmbientLightLightsTheBallsTopAndSideAlike) {
  const Rgba f = Render([](Element* light) { LightSetType(light, 4); });
  ASSERT_EQ(f.width, 320);
  const int top = Level(f, kBallTop[0], kBallTop[1]), side = Level(f, kBallFront[0], kBallFront[1]);
  EXPECT_GT(side, 20);
  EXPECT_NEAR(top, side, 2);
}

TEST_F(LitSceneTest, ASpotStraightDownLightsTheFloorInsideItsCone) {
  // Height 4 over (2.5, 0, 0), cone 30 degrees with no soft edge: the lit
  // circle's radius is 4 tan 15, 1.07.
  const Rgba f = Render([](Element* light) {
    LightSetType(light, 5);
    Aim(light, 2.5, 4, 0, 2.5, 0, 0);
    SetDouble(light, 2000, 30);
    SetDouble(light, 2010, 30);
  });
  ASSERT_EQ(f.width, 320);
  for (double x : {2.5, 1.9, 3.1}) EXPECT_GT(Level(f, x, 0), 20) << x;
  for (double x : {1.15, 3.85}) EXPECT_EQ(Level(f, x, 0), 0) << x;
}

TEST_F(LitSceneTest, ARadialLightWithARangeLightsNothingBeyondIt) {
  // Height 4 over (2.5, 0, 0) with range 6: the floor is lit out to 4.47
  // from the foot (light falling linearly to 0 at the range); the points
  // 5 from the foot behind the ball, on either side of it, lie 6.4 away.
  auto place = [](bool range) {
    return [range](Element* light) {
      LightSetType(light, 3);
      Aim(light, 2.5, 4, 0, 2.5, 0, 0);
      Light_Record(light)->flags[kLightRangeOn] = range ? 1 : 0;
      SetDouble(light, 2020, 6);
    };
  };
  const Rgba f = Render(place(true));
  ASSERT_EQ(f.width, 320);
  EXPECT_GT(FloorLevel(f, 2.5, 0), 10);
  EXPECT_GT(FloorLevel(f, 2.5, 1.5), 10);
  const double behind = 2.5 - std::sqrt(25 - 2.5 * 2.5);
  for (double z : {2.5, -2.5}) EXPECT_EQ(FloorLevel(f, behind, z), 0) << z;
  // Without the range the same points are lit.
  const Rgba open = Render(place(false));
  ASSERT_EQ(open.width, 320);
  for (double z : {2.5, -2.5}) EXPECT_GT(FloorLevel(open, behind, z), 10) << z;
}

TEST_F(LitSceneTest, ATubeLightsEachFloorPointFromTheTubesNearestPoint) {
  // The tube runs from the light to its target: along x at height 1.5,
  // from 1.7 to 3.3.  Floor points 1.3 from its middle (2.5, 0, 0): beside
  // it (across z) the nearest point is the middle, 1.98 away; beyond either
  // end it is that end, 1.58 away, so those points are the brighter.
  const Rgba f = Render([](Element* light) {
    LightSetType(light, 6);
    Aim(light, 1.7, 1.5, 0, 3.3, 1.5, 0);
  });
  ASSERT_EQ(f.width, 320);
  const int beside = FloorLevel(f, 2.5, 1.3), beyond = FloorLevel(f, 1.2, 0);
  EXPECT_NEAR(FloorLevel(f, 2.5, -1.3), beside, 2);
  EXPECT_NEAR(FloorLevel(f, 3.8, 0), beyond, 2);
  EXPECT_GT(beside, 20);
  EXPECT_GT(beyond, beside + 20);
  // Each is lit as by a radial light at its nearest point.
  for (const auto& [x, z, lx] : {std::tuple{2.5, 1.3, 2.5}, {1.2, 0.0, 1.7}}) {
    const Rgba point = Render([lx = lx](Element* light) {
      LightSetType(light, 3);
      Aim(light, lx, 1.5, 0, lx, 0, 0);
    });
    ASSERT_EQ(point.width, 320);
    EXPECT_NEAR(FloorLevel(f, x, z), FloorLevel(point, x, z), 2) << x << ", " << z;
  }
}

TEST_F(LitSceneTest, ARadialLightsTracedShadowsDarkenTheFloorBehindTheBall) {
  // From (-2, 4, 0) the ball hides the floor point (1.5, 0, 0): the line
  // between them passes the ball's axis at height 1.71.
  auto place = [](bool shadows) {
    return [shadows](Element* light) {
      LightSetType(light, 3);
      Aim(light, -2, 4, 0, 0, 0, 0);
      LightElement* l = Light_Record(light);
      l->flags[kLightShadowsOn] = shadows ? 1 : 0;
      l->shadow.type = 1;
    };
  };
  const Rgba plain = Render(place(false));
  const Rgba shadowed = Render(place(true));
  ASSERT_EQ(plain.width, 320);
  ASSERT_EQ(shadowed.width, 320);
  EXPECT_GT(FloorLevel(plain, 1.5, 0), 20);
  EXPECT_LT(FloorLevel(shadowed, 1.5, 0), FloorLevel(plain, 1.5, 0) - 15);
  // Beside the ball the floor is lit alike.
  for (double z : {2.5, -2.5}) EXPECT_NEAR(FloorLevel(shadowed, 1.5, z), FloorLevel(plain, 1.5, z), 2) << z;
}

TEST_F(LitSceneTest, ARedLightLeavesGreenAndBlueOut) {
  const Rgba f = Render([](Element* light) {
    LightSetType(light, 1);
    Aim(light, kEye[0], kEye[1], kEye[2], kAim[0], kAim[1], kAim[2]);
    SetColour(light, 2050, 255, 0, 0);
  });
  ASSERT_EQ(f.width, 320);
  for (const auto& [x, h] : {std::pair{kBallFront[0], kBallFront[1]}, {3.0, 0.0}}) {
    const std::vector<int> c = Colour(f, x, h);
    EXPECT_GT(c[0], 20) << x;
    EXPECT_EQ(c[1], 0) << x;
    EXPECT_EQ(c[2], 0) << x;
  }
}

// A dome of 20 radial lights round the ball takes its colours from an image
// red on one half and blue on the other: after a save and reopen, the side
// of the ball facing the red lights is red, the other blue.
TEST_F(LitSceneTest, AStagesImageColoursTheBallFromEachSide) {
  const std::string image = (folder_ / "halves.png").string();
  std::string error;
  ASSERT_TRUE(WriteRedBlueHalvesPng(image, error)) << error;
  const Rgba f = Render([&](Element* light) {
    SetDouble(light, 1000, 0);  // only the stage lights the ball
    Element* stage = Element_Create(kKindLightingStage);
    ASSERT_NE(stage, nullptr);
    Element_AddToScene(stage);
    LightingStageSetType(stage, kStageDome);
    LightingStageSetLightCount(stage, 20);
    LightingStageSetLightMode(stage, 1);
    auto* s = LightingStage_Record(stage);
    s->dome = 6;
    s->stag = 2;
    s->dmap = 1;
    SetDouble(stage, 2010, 20);
    LightingStageLoadImage(stage, VideoImage::Vid_FileLocator(Atlas::FS_Locator(image.c_str())));
  });
  ASSERT_EQ(f.width, 320);
  // The ball's two sides at its middle height, left and right on the frame.
  std::vector<std::vector<int>> sides;
  for (double z : {0.9, -0.9}) {
    const auto [column, row] = Pixel(0.4, 1.0, z);
    ASSERT_TRUE(column >= 0 && column < f.width && row >= 0 && row < f.height);
    const std::uint8_t* p = f.At(column, row);
    sides.push_back({p[0], p[1], p[2]});
  }
  // Which half of the image lands on +z is the mapping's: one side red, the
  // other blue.
  const bool firstRed = sides[0][0] > sides[0][2];
  const std::vector<int>& red = firstRed ? sides[0] : sides[1];
  const std::vector<int>& blue = firstRed ? sides[1] : sides[0];
  EXPECT_GT(red[0], 10);
  EXPECT_GT(red[0], 2 * red[2]);
  EXPECT_GT(blue[2], 10);
  EXPECT_GT(blue[2], 2 * blue[0]);
}

// Each light type's records, as the program writes them, are read by the
// renderer to the end of the frame.  Area lights (type 7) wait for the
// renderer's soft shadows, whose record ('OPTM') they carry.
TEST_F(RenderedProjectTest, EveryLightTypeIsReadByTheRenderer) {
  for (std::int16_t type = 1; type <= 6; ++type) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(NewScene("lights.prj"));
    Element* light = Element_FirstOfKind(kKindLight);
    ASSERT_NE(light, nullptr);
    LightSetType(light, type);
    Element* camera = SaveAndReopen();
    ASSERT_NE(camera, nullptr);
    const Rgba frame = Render(camera);
    EXPECT_EQ(frame.width, Camera_Record(camera)->filmFormat.width);
    FreeScene();
  }
}

// A lighting stage's generated lights are handed off one renderer light
// each and read by the renderer; the stage keeps its lights across the save.
TEST_F(RenderedProjectTest, ALightingStagesLightsAreReadByTheRenderer) {
  ASSERT_TRUE(NewScene("stage.prj"));
  Element* stage = Element_Create(kKindLightingStage);
  ASSERT_NE(stage, nullptr);
  Element_AddToScene(stage);
  double before[3];
  LightingStageSpotPosition(stage, 7, before);
  Element* camera = SaveAndReopen();
  ASSERT_NE(camera, nullptr);
  stage = Element_FirstOfKind(kKindLightingStage);
  ASSERT_EQ(LightingStageGetLightCount(stage), 20);
  double after[3];
  LightingStageSpotPosition(stage, 7, after);
  EXPECT_EQ(std::vector<double>(after, after + 3), std::vector<double>(before, before + 3));
  const Rgba frame = Render(camera);
  EXPECT_EQ(frame.width, Camera_Record(camera)->filmFormat.width);
}

}  // namespace

namespace {

// A lighting stage is placed by its channels as a force or a smoke is: its
// update carries the position into the world matrix its lights are handed
// off with.
TEST_F(RenderedProjectTest, ALightingStagesPositionChannelPlacesItsLights) {
  ASSERT_TRUE(NewScene("placed-stage.prj"));
  Element* stage = Element_Create(kKindLightingStage);
  ASSERT_NE(stage, nullptr);
  Element_AddToScene(stage);
  SetThree(stage, 1010, 3, -1, 0.5);
  Element_Update(stage);
  Element_UpdateMatrices(stage);
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(stage, &world);
  EXPECT_NEAR(world.m[3][0], 3, 1e-9);
  EXPECT_NEAR(world.m[3][1], -1, 1e-9);
  EXPECT_NEAR(world.m[3][2], 0.5, 1e-9);
}

}  // namespace
