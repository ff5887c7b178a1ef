// Illustrator art through the program's roads: the three-layer EPS taken
// by File > Import Model... becomes an object file whose groups open in the
// scene as the golden tree says (three_layers.groups), and Rezaro_64 renders it covering the
// shapes Ghostscript draws of the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "animator/elements/records/light_record.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_operations.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "imported_model_fixture.h"

namespace {

namespace fs = std::filesystem;
using rendered_scene::Rgb;

// Filled (true) or empty pixels of a picture, rows top first.
struct Mask {
  std::vector<bool> on;
  int width = 0, height = 0;
  bool At(int x, int y) const { return on[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};
struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// The pixels that differ from the background colour by more than a little.
Mask FilledOf(const Rgb& picture, const std::uint8_t* background) {
  Mask m{std::vector<bool>(std::size_t(picture.width) * std::size_t(picture.height)), picture.width, picture.height};
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.At(x, y);
      int far = 0;
      for (int c = 0; c < 3; ++c) far = std::max(far, std::abs(int(p[c]) - int(background[c])));
      m.on[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)] = far > 24;
    }
  return m;
}

Box BoundsOf(const Mask& m) {
  Box b{m.width, m.height, -1, -1};
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      if (m.At(x, y)) {
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
      }
  return b;
}

// The share of the reference's filled box where both masks agree, the
// render's own filled box laid over it (nearest pixel).
double Agreement(const Mask& render, const Box& r, const Mask& reference, const Box& g) {
  int same = 0;
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) {
      const int rx = r.left + int((x + 0.5) * r.Width() / g.Width());
      const int ry = r.top + int((y + 0.5) * r.Height() / g.Height());
      same += render.At(rx, ry) == reference.At(g.left + x, g.top + y);
    }
  return double(same) / (double(g.Width()) * double(g.Height()));
}

// The Illustrator operators the fixture uses, as plain PostScript, so that
// Ghostscript draws the file as the art reader understands it: fills in one
// ink, the paths of a compound path filled together, the first path a
// clipping group ends with n clipping its content. A stroke becomes a chain
// of two-corner lines, which the renderer does not draw: it is left out.
const char kArtProlog[] =
    "/m {moveto} def /l {lineto} def /L {lineto} def /c {curveto} def /C {curveto} def\n"
    "/k {pop pop pop pop} def /K {pop pop pop pop} def /w {setlinewidth} def\n"
    "/Lb {10 {pop} repeat} def /Ln {pop} def /LB {} def /u {} def /U {} def\n"
    "/compound false def /clipping false def\n"
    "/*u {/compound true def} def /*U {fill /compound false def} def\n"
    "/f {closepath compound not {fill} if} def /F {compound not {fill} if} def\n"
    "/S {newpath} def /s {newpath} def\n"
    "/q {gsave /clipping true def} def /Q {grestore /clipping false def} def\n"
    "/n {clipping {clip /clipping false def} if newpath} def\n"
    "0 setgray\n";

class ImportedArtRender : public rendered_scene::ImportedModelTest {
 protected:
  // The scene's groups and effectors (the model's groups without geometry),
  // each under its parent, indented by depth.
  static std::string GroupTree() {
    std::ostringstream out;
    for (Element* e : Hierarchy_CollectDepthFirst()) {
      if (e->kind != kKindGroup && e->kind != kKindEffector) continue;
      int depth = 0;
      for (Element* p = Element_GetParent(e); p; p = Element_GetParent(p)) ++depth;
      const FWDynamicString name = Element_NameString(e);
      out << std::string(std::size_t(depth) * 2, ' ') << (e->kind == kKindGroup ? "group " : "effector ")
          << std::string(name.Data(), name.Length()) << "\n";
    }
    return out.str();
  }
};

TEST_F(ImportedArtRender, TheThreeLayerDrawingOpensAsItsGroupsAndRendersItsShapes) {
  const fs::path data = ART_DATA_DIR;
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "art.prj").c_str()))) << LastAlert();
  UseTestOutput();
  gProjectTime.rangeMode = 3;
  MapsOff();
  const fs::path source = folder_ / "three_layers.eps";
  fs::copy_file(data / "three_layers.eps", source);

  ::testing::internal::CaptureStdout();  // the importer's hull counts
  const Atlas::FS_Locator objectFile = ImportThroughRoad(source);
  ::testing::internal::GetCapturedStdout();
  ASSERT_FALSE(objectFile.IsEmpty());
  EXPECT_EQ(objectFile.PathString(), (folder_ / "three_layers_eps.fac").string());
  ASSERT_TRUE(ImportObjectFile(kImportSilent, objectFile, Atlas::FS_Locator())) << LastAlert();

  // SUITE_UPDATE_GOLDEN=1 rewrites the golden tree.
  const std::string tree = GroupTree();
  const fs::path golden = data / "three_layers.groups";
  if (const char* update = std::getenv("SUITE_UPDATE_GOLDEN"); update && std::string(update) == "1")
    std::ofstream(golden) << tree;
  std::ifstream in(golden);
  std::ostringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(tree, expected.str());

  // The art lies in z = 0, its facets facing -z: the camera looks at its
  // middle from that side.
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr);
  OwnFormatAndBackground(camera);
  SetThree(camera, 1010, 100, 75, -400);
  SetThree(camera, 1100, 100, 75, 0);
  LightSetType(Element_FirstOfKind(kKindLight), 4);
  const Rgb frame = RenderFrameZero();
  ASSERT_EQ(frame.width, 320);

  if (std::system("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  const fs::path eps = folder_ / "drawn.eps", png = folder_ / "drawn.png";
  {
    std::ifstream art(source);
    std::ostringstream text;
    text << art.rdbuf();
    std::string body = text.str();
    // The prolog goes after the header comments, before the art.
    const std::size_t setup = body.find("%%BeginSetup");
    ASSERT_NE(setup, std::string::npos);
    body.insert(setup, kArtProlog);
    std::ofstream(eps) << body;
  }
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 -sOutputFile=" +
                              png.string() + " " + eps.string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Rgb drawn = rendered_scene::ReadRgbPng(png);
  ASSERT_GT(drawn.width, 0);

  const std::uint8_t white[3] = {255, 255, 255};
  const Mask rendered = FilledOf(frame, frame.At(0, 0)), reference = FilledOf(drawn, white);
  const Box r = BoundsOf(rendered), g = BoundsOf(reference);
  ASSERT_GT(r.Width(), 50) << "the render shows next to nothing of the art";
  ASSERT_GT(g.Width(), 50);
  // The same shape: the boxes' proportions agree, and the pixels inside.
  EXPECT_NEAR(double(r.Width()) / r.Height(), double(g.Width()) / g.Height(), 0.05);
  EXPECT_GE(Agreement(rendered, r, reference, g), 0.97);
}

}  // namespace
