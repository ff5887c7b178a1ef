#pragma once
// A new scene for the program's render tests: the program's services, a
// scratch folder with "renderer" and "out" beside the project, PNG output
// into "out", object files imported into the scene, and the renderer
// process run under the renderer's test host.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <initializer_list>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/files/object_file_format.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/media/image_output_spec.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/scene/element.h"

namespace Atlas {
class Strm_Stream;
}

namespace rendered_scene {

using group_file::WhiteFacet;
using group_file::WriteGroupObjectFile;

// An 8-bit RGB picture read from a PNG file; empty when it cannot be read.
struct Rgb {
  std::vector<std::uint8_t> bytes;
  int width = 0, height = 0;
  const std::uint8_t* At(int x, int y) const { return &bytes[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3]; }
};
Rgb ReadRgbPng(const std::filesystem::path& path);
// The middle columns of the row's runs (4 pixels or longer) of red: a red
// material's colour, lit or darkened.
std::vector<int> RedRunMiddles(const Rgb& picture, int row);
// The default output settings with PNG frames "frame.png" into `out`.
ImageOutputSpec PngOutputInto(const std::filesystem::path& out);
// The channel's value set (a failure when the element has no such channel).
void SetChannelDouble(Element* e, std::int32_t id, double value);
void SetChannelThree(Element* e, std::int32_t id, double x, double y, double z);
void SetChannelColour(Element* e, std::int32_t id, std::uint8_t r, std::uint8_t g, std::uint8_t b);
// The camera's own format 320 x 240 (custom film 4/3 x 1), lens 2 and the
// background colour (0, 64, 128) on.
void UseOwnFormatAndBackground(Element* camera);
// `client` as Rezaro_64 beside the renderer's test host as Radeda in the
// folder `renderer`.
void PlaceRendererIn(const std::filesystem::path& renderer, const char* client);
// Runs that test host on the folder's control file, or on `control`,
// logging into `log`: the log; the host's wait status in `status`.
std::string RunTestHost(const std::filesystem::path& renderer, const std::filesystem::path& log, int& status,
                        const std::filesystem::path& control = {});

// The camera's frames that the project's range names, rendered by Rezaro_64
// under the test host placed in `folder`/renderer into `folder`/out (where
// the output settings must put them; earlier pictures there are removed
// first): the one picture of 320 x 240, else an empty one with a failure
// (naming `alert()` when the hand-off refused).  With `frontEnd` the
// control file goes to the front end Radeda, which starts Rezaro_64 and
// serves its host-API calls as a user's render does, in this process's
// environment (its per-user folders).
Rgb RenderInFolder(const std::filesystem::path& folder, Element* camera, int& status,
                   const std::function<std::string()>& alert, bool frontEnd = false,
                   const char* client = nullptr);
// Radeda run on the control file with the environment `env` (this
// process's when null), its output into `log`: that output; its wait status
// in `status` (-1 when it did not start).
std::string RunFrontEnd(const std::filesystem::path& control, const std::filesystem::path& log, int& status,
                        char* const* env = nullptr);

class RenderedSceneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Frees the scene as the program's reset before a new or opened project
  // does: what refers to the elements first, then the elements and meshes.
  static void FreeScene();
  static void SetDouble(Element* e, std::int32_t id, double value);
  static void SetThree(Element* e, std::int32_t id, double x, double y, double z);
  static void SetColour(Element* e, std::int32_t id, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  std::string LastAlert() const;
  // The camera's own format 320 x 240 (custom film 4/3 x 1), lens 2 and the
  // background colour (0, 64, 128) on.
  static void OwnFormatAndBackground(Element* camera);
  // The scene's camera so, at (10, 0, 0) looking at the origin, and its
  // light of type 4.
  static void AimCameraAtOrigin();
  // Frame 0 of the scene's camera through the renderer process; an empty
  // picture, with a failure, when there is none of 320 x 240.
  Rgb RenderFrameZero();
  // The same for the camera, of the frames the project's range names; the
  // pictures of an earlier render are removed first.  `client` runs as
  // Rezaro_64 (the renderer itself when null).
  Rgb RenderWith(Element* camera, const char* client = nullptr);
  // Texture, reflection and shader maps off (output flags 6, 5 and 3): the
  // scene has none, and the hand-off of map records waits for the
  // materials' map services.  The map quality stays: it is the frame's
  // shading level, and 0 would render wireframes.
  static void MapsOff();
  // The three map switches on or off.
  static void SwitchMaps(bool on);
  // The object file that `write` puts at `name` in the scratch folder,
  // imported: its new group (null, with a failure, when it is refused).
  Element* Import(const char* name, const std::function<void(const std::filesystem::path&)>& write);
  // A group imported from a one-triangle object file at `name`.
  Element* ImportTriangle(const char* name);
  // `client` as Rezaro_64 beside the test host as Radeda.
  void PlaceRenderer(const char* client);
  // With `client` placed, frames 1 and 2 handed off through the scene's
  // camera (at (40, 5, 0) looking at (0, 5, 0)) into Control().
  void HandOffFramesOneAndTwo(const char* client);
  std::filesystem::path Renderer() const { return folder_ / "renderer"; }
  std::filesystem::path Control() const { return Renderer() / "Radeda.ccn"; }
  std::string ControlBytes() const;
  // Runs the test host on the renderer folder's control file, or on
  // `control`: its log; the host's wait status in `status_`.
  std::string RunHost(const std::filesystem::path& control = {});
  // PNG frames into "out", with the fixture's own settings: again after a
  // new project, which starts from the output settings of a fresh start.
  void UseTestOutput();
  virtual void AdjustOutput(ImageOutputSpec&) {}

  std::filesystem::path folder_;
  int status_ = -1;
  ImageOutputSpec kept_;
  ProjectTime keptTime_;
  std::unique_ptr<project_test::FeedbackScope> feedback_;
  static inline int resources_ = 0;
};

}  // namespace rendered_scene
