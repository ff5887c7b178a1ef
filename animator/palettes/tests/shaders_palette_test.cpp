#include "animator/palettes/shaders_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animator/palettes/tests/shader_library_test.h"
#include "animator/plugin_host/shader_dialog_interface.h"
#include "animator/plugin_host/shader_preview.h"
#include "renderer/tests/shaders/probe_shader.h"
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

TEST_F(ShadersPalette, ADoubleClickOpensAFolderOrReadsTheFolderAgainWhenItWentSinceTheScan) {
  FillLibrary();
  std::filesystem::create_directories(library_.Path("root/Gone"));
  TWPaletteShaders* palette = ShownPalette();
  ASSERT_EQ(Leaves(*palette), (std::vector<std::string>{"glow.shd", "marker.shd", "tile.shd", "Gone", "Sub"}));
  auto press = [&](std::int32_t index) {
    FWRect cell;
    ASSERT_TRUE(palette->Viewer()->ItemRect(index, cell));
    FWEvent event(kMouseDownEvent, palette, 0);
    event.where = FWPoint(std::int16_t(cell.top + 4), std::int16_t(cell.left + 4));
    EXPECT_TRUE(palette->DoMouseDown(&event));
  };
  // A press on a shader first: the double click is no third click.
  auto doubleClick = [&](std::int32_t index) {
    press(0);
    press(index);
    press(index);
  };
  std::filesystem::remove_all(library_.Path("root/Gone"));
  doubleClick(3);
  EXPECT_TRUE(palette->Folder().Equals(library_.Locator("root")));
  for (int i = 0; i < 8; ++i) palette->DoIdle();
  ASSERT_EQ(Leaves(*palette), (std::vector<std::string>{"glow.shd", "marker.shd", "tile.shd", "Sub"}));
  doubleClick(3);
  EXPECT_TRUE(palette->Folder().Equals(library_.Locator("root/Sub")));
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

// The probe shader colouring each pixel by its point, so that a picture
// shows where the surface lies under it.
class PlacePreview final : public ShadePreviewInterface {
 public:
  explicit PlacePreview(const Atlas::FS_Locator& shader) : file_(shader) {
    parameters_.flags = kShaderUsesLighting;
    parameters_.scalar = 1;
    parameters_.colour[0] = parameters_.colour[1] = parameters_.colour[2] = 1;
    parameters_.mode = kProbeDirection;
  }
  void GetShaderFile(Atlas::FS_Locator& out) const override { out = file_; }
  bool GetParameterBlockSize(std::uint32_t& size) const override {
    size = sizeof parameters_;
    return true;
  }
  void GetParameterBlock(std::uint8_t* destination) const override {
    std::memcpy(destination, &parameters_, sizeof parameters_);
  }

 private:
  Atlas::FS_Locator file_;
  ProbeParameters parameters_;
};

// The picture's bytes, row by row.
std::vector<std::uint8_t> Bytes(const ImageBuffer& image) {
  std::vector<std::uint8_t> out;
  for (int row = 0; row < image.Height(); ++row) {
    const std::uint8_t* p = image.GetPixels() + row * image.GetRowBytes();
    out.insert(out.end(), p, p + 4 * image.Width());
  }
  return out;
}

TEST_F(ShadersPalette, AControlDragMovesTheLivePreviewByThePointersTravelScaledToThePreview) {
  FillLibrary();
  const PlacePreview place(Shader("glow.shd"));
  const FWRect previewRect(0, 0, 65, 65), cell(0, 0, 32, 32);  // a small cell
  auto placed = [&](ShaderBrowserItem& item) {
    item.kind = kShaderEntry;
    item.renderer = std::make_unique<ShaderPreviewPanel>(&place, previewRect, false);
  };
  auto panned = [&](std::int32_t h, std::int32_t v) {
    ShaderBrowserItem item;
    placed(item);
    ShaderItemPreviewMove(item, h, v);
    ShaderItemPreviewFinish(item);
    return Bytes(*ShaderItemPicture(item));
  };
  struct Case {
    std::vector<FWPoint> pointer;  // one position per poll while the button is held
    std::int32_t h, v;             // the travel in preview pixels
  };
  const FWPoint press(10, 10);  // (v, h)
  const Case cases[] = {
      {{FWPoint(10, 14), FWPoint(10, 14), FWPoint(13, 18)}, 16, 6},  // 8 * 65 / 32, 3 * 65 / 32
      {{FWPoint(10, 20), FWPoint(10, 10)}, 0, 0},                      // and back: as it was
      {{}, 0, 0},                                                      // released at once
  };
  for (const Case& c : cases) {
    ShaderBrowserItem dragged;
    placed(dragged);
    std::size_t poll = 0;
    int draws = 0;
    ShaderItemDragPreview(
        dragged, press, cell, [&] { return c.pointer.empty() ? press : c.pointer[std::min(poll, c.pointer.size()) - 1]; },
        [&] { return poll++ < c.pointer.size(); }, [&] { ++draws; });
    EXPECT_TRUE(ShaderItemPreviewIsDone(dragged)) << "finished at the release";
    EXPECT_EQ(Bytes(*ShaderItemPicture(dragged)), panned(c.h, c.v)) << c.h << ", " << c.v;
    EXPECT_GE(draws, int(c.pointer.size()) + 1) << "drawn after each band and at the end";
  }
  // The fixture's picture shows the place to the pixel on either axis.
  EXPECT_NE(panned(16, 6), panned(8, 3));
  EXPECT_NE(panned(16, 6), panned(16, 16));
}

}  // namespace
