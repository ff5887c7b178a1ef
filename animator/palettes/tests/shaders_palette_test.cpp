#include "animator/palettes/shaders_palette.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "animator/palettes/tests/shader_library_test.h"
#include "framework/draw/image_buffer.h"

using Atlas::MakeFourCC;

namespace {

// The library: three shader libraries (one leaves a mark when its code
// runs), a file that only looks like one, and a folder.
class ShadersPalette : public ShaderLibraryTest {
 protected:
  void FillLibrary() {
    CopyShaders({"glow.shd", "glow.rsc", "tile.shd", "tile.rsc", "marker.shd"});
    library_.WriteFile("root/readme.shd", "not a library");
    std::filesystem::create_directories(library_.Path("root/Sub"));
  }
  TWPaletteShaders* ShownPalette() {
    TWPaletteShaders* palette = ShadersPaletteCreate();
    EXPECT_NE(palette, nullptr);
    palette->SetFolder(library_.Locator("root"));
    palette->Show();
    for (int i = 0; i < 8; ++i) palette->DoIdle();
    return palette;
  }
  std::vector<std::string> Leaves(const TWPaletteShaders& p) const {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < p.ItemCount(); ++i) out.push_back(ShaderItemLocator(p.Item(i)).Leaf().CString());
    return out;
  }
  std::string Tip(TWPaletteShaders& p, std::int32_t index) {
    FWRect cell;
    EXPECT_TRUE(p.Viewer()->ItemRect(index, cell));
    FWDynamicString tip;
    EXPECT_TRUE(p.GetHelpText(FWPoint(std::int16_t(cell.top + 3), std::int16_t(cell.left + 3)), tip));
    return tip.CString();
  }
};

TEST_F(ShadersPalette, LibrariesAreClassedByTheirSymbolsWithoutRunningThem) {
  FillLibrary();
  TWPaletteShaders* palette = ShownPalette();
  ASSERT_TRUE(palette->ListBuilt());
  EXPECT_EQ(Leaves(*palette), (std::vector<std::string>{"glow.shd", "marker.shd", "tile.shd", "Sub"}));
  EXPECT_FALSE(std::filesystem::exists(library_.Path("marker-ran"))) << "no library's code ran";
  // The stored pictures came from the resource files; the marker has none.
  const ImageBuffer* glow = ShaderItemPicture(palette->Item(0));
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->Width(), 65);
  EXPECT_EQ(ShaderItemPicture(palette->Item(1)), nullptr);
  ASSERT_NE(ShaderItemPicture(palette->Item(3)), nullptr) << "the folder's picture";
  EXPECT_EQ(Tip(*palette, 0), "glow");
  EXPECT_EQ(Tip(*palette, 3), "Sub");
}

TEST_F(ShadersPalette, ARootOfFoldersOnlyHasContentAndAHiddenPaletteLoadsNothing) {
  EXPECT_FALSE(PaletteShadersLibraryHasContent());
  std::filesystem::create_directories(library_.Path("root/Only"));
  EXPECT_TRUE(PaletteShadersLibraryHasContent());
  TWPaletteShaders* palette = ShadersPaletteCreate();
  palette->DoIdle();
  EXPECT_FALSE(palette->ListBuilt());

  std::int32_t arrangement = -1;
  bool small = false;
  PaletteShadersGetViewPreference(arrangement, small);
  EXPECT_EQ(arrangement, kArrangeStrip) << "a small strip to start";
  EXPECT_TRUE(small);
}

TEST_F(ShadersPalette, SelectedShadersDragTogether) {
  FillLibrary();
  TWPaletteShaders* palette = ShownPalette();
  palette->Select(0, false);
  EXPECT_EQ(palette->DraggedItems(2), (std::vector<std::int32_t>{2})) << "one other selected: the pressed alone";
  palette->Select(1, true);
  palette->Select(2, true);
  EXPECT_EQ(palette->DraggedItems(1), (std::vector<std::int32_t>{0, 1, 2}));
  palette->Select(1, true);
  EXPECT_FALSE(palette->Selected(1)) << "Shift toggles";

  const std::pair<std::size_t, FWRect> sizes[] = {
      {1, FWRect(0, 0, 32, 32)}, {2, FWRect(0, 0, 64, 32)}, {3, FWRect(0, 0, 96, 32)}, {4, FWRect(0, 0, 64, 64)},
      {6, FWRect(0, 0, 64, 64)}, {7, FWRect(0, 0, 50, 32)}, {10, FWRect(0, 0, 59, 32)},
  };
  for (const auto& [n, bounds] : sizes) {
    const std::vector<const ImageBuffer*> pictures(n, ShaderItemPicture(palette->Item(0)));
    std::unique_ptr<ImageBuffer> image = ShaderDragImage(pictures);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetRect(), bounds) << n;
  }
  const std::vector<FWRect> two = ShaderDragCells(2);
  EXPECT_EQ(two[0].left, 32) << "the first at the right";
  EXPECT_EQ(ShaderDragCells(5)[4], FWRect(16, 16, 48, 48)) << "the fifth centred";
}

TEST_F(ShadersPalette, AChosenVariantNamesTheToolTip) {
  FillLibrary();
  {
    ShaderVariantSet set(library_.Locator("root/glow.shd"));
    ShaderParameterSet parameters;
    ASSERT_TRUE(ReadShaderParamTemplate(library_.Locator("root/glow.shd"), &parameters));
    set.AddVariant("Warm", parameters);
    ASSERT_TRUE(set.Save());
  }
  TWPaletteShaders* palette = ShownPalette();
  palette->ChooseVariant(0, 3);
  EXPECT_EQ(ShaderItemVariantNumber(palette->Item(0)), 1);
  EXPECT_EQ(Tip(*palette, 0), "Warm");
  palette->ChooseVariant(0, 1);
  EXPECT_EQ(Tip(*palette, 0), "glow") << "the plain shader, without its extension";

  // The variance file changes under a shown variant: a removed variant falls back.
  palette->ChooseVariant(0, 3);
  {
    ShaderVariantSet set(library_.Locator("root/glow.shd"));
    set.RemoveVariant(0);
    ASSERT_TRUE(set.Save());
  }
  PaletteShadersRefreshVariants();
  EXPECT_EQ(ShaderItemVariantName(palette->Item(0)), nullptr);
  EXPECT_EQ(Tip(*palette, 0), "glow");
  EXPECT_FALSE(std::filesystem::exists(library_.Path("marker-ran")));
}

}  // namespace
