// The materials palette as a user meets it on the test display: Objects >
// Materials Palette shows the material library, and the materials of the
// library show in it with their stored previews.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The Objects menu of the main frame and its Materials Palette item (14).
constexpr int kObjectsMenu[] = {250, 10};
constexpr int kMaterialsPaletteItem[] = {270, 169};

// A material file: a 'PRVW' preview of one colour and an empty surface.
std::string MaterialFile(int side, std::uint32_t argb) {
  auto word = [](std::uint32_t w) { return std::string{char(w >> 24), char(w >> 16), char(w >> 8), char(w)}; };
  std::string pixels;
  for (int i = 0; i < side * side; ++i) pixels += word(argb);
  const std::string preview = "PRVW" + std::string("SIZE") + word(8) + word(side) + word(side) + "DEPT" + word(4) +
                              word(32) + "DATA" + word(std::uint32_t(pixels.size())) + pixels;
  const std::string surface = "MATR" + std::string("vers") + word(4) + word(1001);
  return "FORM" + word(std::uint32_t(preview.size())) + preview + "FORM" + word(std::uint32_t(surface.size())) +
         surface;
}

TEST(MaterialsPaletteOnDisplay, ObjectsMaterialsPaletteShowsTheLibrarysMaterials) {
  // A strong green no other window shows.
  const std::string library = ".local/share/Radeda/Materials/";
  ProgramProcess program({}, {{library + "Greenish.mtr", MaterialFile(64, 0xff10e020u)},
                             {library + "Reddish.mtr", MaterialFile(64, 0xffe01020u)}});
  ASSERT_TRUE(program.Started());
  std::string frame;
  StartNewProject(program, "materials.prj", frame);
  if (HasFatalFailure()) return;
  const std::string palette = program.Window("^Materials$");
  ASSERT_FALSE(palette.empty()) << program.State();
  ASSERT_FALSE(PlacedWindow(palette).viewable) << "palettes start hidden";
  ASSERT_TRUE(ShowFromMenuBar(program, frame, kObjectsMenu, kMaterialsPaletteItem, palette)) << program.State();
  // The items' rows (the preferences' default list: rows of 66 units from
  // the content's top left, below the title strip, in name order) fill in
  // with the stored previews at idle time.
  EXPECT_TRUE(Eventually([&] { return PixelAt(palette, 3 + 30, 25 + 30) == "16,224,32"; }))
      << PixelAt(palette, 3 + 30, 25 + 30);
  EXPECT_TRUE(Eventually([&] { return PixelAt(palette, 3 + 30, 25 + 66 + 30) == "224,16,32"; }))
      << PixelAt(palette, 3 + 30, 25 + 66 + 30);
}

}  // namespace
