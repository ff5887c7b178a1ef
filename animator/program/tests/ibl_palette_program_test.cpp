// The IBL palette under the program: the cells of a browsed folder and
// their order, going up and down by double clicks, the help texts, the view
// modes and their places, and the refresh after the disk changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rendered_scene_fixture.h"
#include "animator/files/project_operations.h"
#include "animator/materials/ibl/environment_ui/ibl_palette.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_preset_services.h"
#include "animator/media/vid_write_png.h"
#include "base/ticks.h"
#include "framework/draw/image_buffer.h"
#include "framework/application.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"

namespace {

namespace fs = std::filesystem;

std::uint64_t gNanoseconds = 0;

class IBLPaletteTest : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    if (!FWHasApp()) {
      new FWApp;
      ownApp_ = true;
    }
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ibl.prj").c_str()))) << LastAlert();
    made_ = !IBLPalette();
    if (made_) {
      ASSERT_NE(CreateIBLPalette(), nullptr);
    }
    ticks_ = FWSetTickSource({[] { return gNanoseconds; }, [](std::uint64_t) {}});
    sky_ = folder_ / "Presets" / "Sky";
    for (const char* sub : {"B", "a", "C"}) fs::create_directories(sky_ / sub);
    Preset(sky_ / "a", "a", "Evening");
  }
  void TearDown() override {
    FWSetTickSource(ticks_);
    if (IBLPalette()) IBLPalette()->Hide();
    if (made_) delete IBLPalette();
    if (ownApp_) FWDeleteApp();
    RenderedSceneTest::TearDown();
  }
  // A preset file <folder>/<file>.ibl with a header named `name` (none for
  // empty) and `pad` bytes of comment.
  static void Preset(const fs::path& folder, const std::string& file, const std::string& name, int pad = 0) {
    std::ofstream out(folder / (file + ".ibl"), std::ios::binary);
    out << "[Header]\r\n";
    if (!name.empty()) out << "Name = \"" << name << "\"\r\n";
    out << "Comment = \"" << std::string(std::size_t(pad), 'x') << "\"\r\n";
  }
  static Atlas::FS_Locator Loc(const fs::path& p) { return Atlas::FS_Locator(p.c_str()); }
  static std::vector<std::string> Names(TWPaletteIBL* p) {
    std::vector<std::string> out;
    for (const auto& cell : p->Cells()) out.push_back(cell->Name() + (cell->preset ? "*" : ""));
    return out;
  }
  static FWPoint CellPoint(TWPaletteIBL* p, std::int32_t index) {
    FWRect cell;
    EXPECT_TRUE(p->Viewer()->ItemRect(index, cell)) << index;
    return FWPoint(std::int16_t((cell.top + cell.bottom) / 2), std::int16_t((cell.left + cell.right) / 2));
  }
  static std::string Help(TWPaletteIBL* p, std::int32_t index) {
    FWDynamicString text;
    if (!p->GetHelpText(CellPoint(p, index), text)) return "<none>";
    return text.CString();
  }
  // A press on the cell at tick t.
  static bool Press(TWPaletteIBL* p, std::int32_t index, std::uint64_t tick, bool shift = false) {
    gNanoseconds = (tick * 50'000'000 + 2) / 3;
    FWEvent event(kMouseDownEvent, p, shift ? kShiftModifier : 0);
    event.where = CellPoint(p, index);
    return p->DoMouseDown(&event);
  }
  TWPaletteIBL* Browse(const fs::path& folder) {
    TWPaletteIBL* p = IBLPalette();
    IBLPresetBrowsers::Get()->BrowsePresetFolder(Loc(folder));
    return p;
  }

  bool made_ = false;
  bool ownApp_ = false;
  FWTickSource ticks_;
  fs::path sky_;
};

TEST_F(IBLPaletteTest, ABrowsedFolderShowsItselfThenFolderCellsThenPresetCellsByName) {
  TWPaletteIBL* p = Browse(sky_);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsVisible());
  EXPECT_EQ(Names(p), (std::vector<std::string>{"Sky", "B", "C", "a*"}));
  EXPECT_EQ(p->Viewer()->ItemCount(), 4);
  EXPECT_EQ(Help(p, 0), "Move Up");
  EXPECT_EQ(Help(p, 1), "B (Move Down)");
  EXPECT_EQ(Help(p, 3), "a (Evening)");
  Preset(sky_ / "C", "c", "");
  p->BrowseFolder(Loc(sky_));
  EXPECT_EQ(Help(p, 3), "C (<Unknown>)") << "a preset without a header name";
}

TEST_F(IBLPaletteTest, ADoubleClickWithoutShiftOnOneCellOpensIt) {
  TWPaletteIBL* p = Browse(sky_);
  ASSERT_NE(p, nullptr);
  const std::uint64_t soon = std::uint64_t(FWDoubleClickTicks()) / 2;
  // Two presses on different cells, then a shifted double press: nothing.
  EXPECT_FALSE(Press(p, 1, 1000));
  EXPECT_FALSE(Press(p, 2, 1000 + soon));
  EXPECT_FALSE(Press(p, 2, 2000, true));
  EXPECT_FALSE(Press(p, 2, 2000 + soon, true));
  EXPECT_EQ(p->Cells().front()->Name(), "Sky");
  // Cell 0 goes up to the parent.
  EXPECT_FALSE(Press(p, 0, 3000));
  EXPECT_TRUE(Press(p, 0, 3000 + soon));
  EXPECT_EQ(p->Cells().front()->Name(), "Presets");
  EXPECT_EQ(Names(p), (std::vector<std::string>{"Presets", "Sky"}));
  // A folder cell goes down into it.
  EXPECT_FALSE(Press(p, 1, 4000));
  EXPECT_TRUE(Press(p, 1, 4000 + soon));
  EXPECT_EQ(p->Cells().front()->Name(), "Sky");
  // The root has nothing above it.
  p->BrowseFolder(Atlas::FS_Locator("/"));
  p->OpenItem(0);
  EXPECT_EQ(p->Cells().front()->location.Count(), Atlas::FS_Locator("/").Count());
}

// A folder that went while its cell was shown: opening the cell says so,
// as any missing folder is said, and shows the nearest folder above that is
// still there, read again.
TEST_F(IBLPaletteTest, OpeningAFolderThatWentSaysSoAndShowsTheFolderAbove) {
  TWPaletteIBL* p = Browse(sky_);
  ASSERT_NE(p, nullptr);
  fs::remove_all(sky_ / "B");
  p->OpenItem(1);
  EXPECT_EQ(LastAlert(), "Could not open the folder \"B\" because the directory was not found.");
  EXPECT_EQ(Names(p), (std::vector<std::string>{"Sky", "C", "a*"}));
  // Up from a folder whose parent went too: the nearest one still there.
  fs::remove_all(folder_ / "Presets");
  p->OpenItem(0);
  EXPECT_EQ(LastAlert(), "Could not open the folder \"Presets\" because the directory was not found.");
  EXPECT_EQ(p->Cells().front()->location.PathString(), Loc(folder_).PathString());
}

TEST_F(IBLPaletteTest, TheViewModesUseLargeCellsAndTheStripTurnsBetweenTheBottomAndTheRightEdge) {
  TWPaletteIBL* p = Browse(sky_);
  ASSERT_NE(p, nullptr);
  const NodeViewerGeometry& g = p->Viewer()->Geometry();
  EXPECT_EQ((std::vector<std::int32_t>{g.smallCell, g.largeCell, g.labelHeight, g.largeTextHeight,
                                       g.smallTextHeight, g.listSmallRow, g.listLargeRow, g.fieldSmallRow,
                                       g.fieldLargeRow, g.stripSmallLength, g.stripLargeLength}),
            (std::vector<std::int32_t>{32, 128, 32, 32, 16, 18, 130, 32, 160, 32, 160}));
  const TWPaletteNodeViewer* viewer = p->Viewer();
  p->ChooseViewMode(p->Arrangement() + 1);
  EXPECT_EQ(p->Viewer(), viewer) << "the current mode changes nothing";

  p->ChooseViewMode(3);
  ASSERT_EQ(p->Arrangement(), kArrangeStrip);
  EXPECT_EQ(p->Viewer()->Geometry().largeCell, 128);
  const FWRect screen = MainScreenBounds();
  std::int32_t h = 0, v = 0;
  p->GetPosition(h, v);
  EXPECT_EQ(h, screen.left);
  EXPECT_EQ(p->GetClientRect().Width(), screen.Width());
  EXPECT_EQ(v + p->GetClientRect().Height(), screen.bottom) << "along the bottom";
  p->PlacementChanged();
  p->GetPosition(h, v);
  EXPECT_EQ(h + p->GetClientRect().Width(), screen.right) << "a column at the right edge";
  EXPECT_EQ(p->GetClientRect().Height(), screen.Height());
  p->PlacementChanged();
  p->GetPosition(h, v);
  EXPECT_EQ(v + p->GetClientRect().Height(), screen.bottom);
  p->ChooseViewMode(2);
}

TEST_F(IBLPaletteTest, ARefreshFollowsTheDiskAndAPresetWhoseFileWentBecomesAFolderCell) {
  fs::create_directories(sky_ / "Sunset");
  Preset(sky_ / "Sunset", "Sunset", "Sunset");
  TWPaletteIBL* p = Browse(sky_);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(Names(p), (std::vector<std::string>{"Sky", "B", "C", "a*", "Sunset*"}));
  const IBLPaletteItem* untouched = p->Cells()[3].get();
  const IBLPaletteItem* before = p->Cells()[4].get();

  // Rewritten within the same second: a new cell with the new name.
  Preset(sky_ / "Sunset", "Sunset", "Dusk", 10);
  Preset(sky_ / "B", "b", "Bee");
  p->Refresh();
  ASSERT_EQ(Names(p), (std::vector<std::string>{"Sky", "B", "C", "a*", "Sunset*"}));
  EXPECT_EQ(p->Cells()[3].get(), untouched);
  EXPECT_NE(p->Cells()[4].get(), before);
  EXPECT_EQ(p->Cells()[4]->preset->PresetName(), "Dusk");
  EXPECT_EQ(p->Cells()[1]->preset, nullptr) << "a folder cell until browsed again";

  // The preset's file went: its folder is a folder cell, and nothing is said.
  const std::size_t alerts = feedback_->feedback.alerts.size();
  fs::remove(sky_ / "Sunset" / "Sunset.ibl");
  fs::remove_all(sky_ / "C");
  p->Refresh();
  EXPECT_EQ(Names(p), (std::vector<std::string>{"Sky", "B", "Sunset", "a*"}));
  EXPECT_EQ(p->Cells()[3].get(), untouched);
  EXPECT_EQ(feedback_->feedback.alerts.size(), alerts);

  fs::remove_all(sky_);
  p->Refresh();
  EXPECT_FALSE(p->IsVisible());
  EXPECT_TRUE(p->Cells().empty());
}

// A PNG whose header claims a picture of the size, with one empty row of
// data: what a damaged or hostile icon can say.
std::string LyingPNG(std::uint32_t width, std::uint32_t height) {
  auto crc = [](const std::string& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
  };
  auto word = [](std::uint32_t w) { return std::string{char(w >> 24), char(w >> 16), char(w >> 8), char(w)}; };
  auto chunk = [&](const std::string& type, const std::string& body) {
    return word(std::uint32_t(body.size())) + type + body + word(crc(type + body));
  };
  const std::string ihdr = word(width) + word(height) + std::string("\x08\x06\x00\x00\x00", 5);
  const std::string idat("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", "");
}

TEST_F(IBLPaletteTest, AnIconThatClaimsALargePictureIsNotReadAndTheCellShowsThePlaceholder) {
  fs::create_directories(sky_ / "Huge");
  std::ofstream(sky_ / "Huge" / "Huge.ibl", std::ios::binary) << "[Header]\r\nName = \"Huge\"\r\nICOfile = \"big.png\"\r\n";
  std::ofstream(sky_ / "Huge" / "big.png", std::ios::binary) << LyingPNG(30000, 30000);
  fs::create_directories(sky_ / "Wide");
  std::ofstream(sky_ / "Wide" / "Wide.ibl", std::ios::binary) << "[Header]\r\nName = \"Wide\"\r\nICOfile = \"wide.png\"\r\n";
  ImageBuffer wide(FWRect{0, 0, 16, 2048});
  Atlas::FS_Locator wideFile((sky_ / "Wide" / "wide.png").c_str());
  ASSERT_TRUE(VideoImage::WritePNG(wide, wideFile, nullptr));
  fs::create_directories(sky_ / "Small");
  std::ofstream(sky_ / "Small" / "Small.ibl", std::ios::binary) << "[Header]\r\nName = \"Small\"\r\nICOfile = \"icon.png\"\r\n";
  ImageBuffer small(FWRect{0, 0, 128, 128});
  Atlas::FS_Locator smallFile((sky_ / "Small" / "icon.png").c_str());
  ASSERT_TRUE(VideoImage::WritePNG(small, smallFile, nullptr));

  TWPaletteIBL* p = Browse(sky_);
  ASSERT_NE(p, nullptr);
  for (const auto& cell : p->Cells()) {
    if (!cell->preset) continue;
    SCOPED_TRACE(cell->Name());
    if (cell->Name() == "Small") EXPECT_NE(cell->icon, nullptr);
    else EXPECT_EQ(cell->icon, nullptr) << "shown with the placeholder";
  }
  EXPECT_EQ(Names(p), (std::vector<std::string>{"Sky", "B", "C", "a*", "Huge*", "Small*", "Wide*"}));
}

// Damaged and oversized preset files beside a good one: a file whose
// "Header" reads is a preset cell, anything else a folder cell, and no file
// beyond the size limit is read.
TEST_F(IBLPaletteTest, DamagedAndOversizedPresetsAreFolderCellsUnlessTheirHeaderReads) {
  const std::string good = "[Header]\r\nName = \"Good\"\r\n[Sun]\r\nSUNu = 0.25\r\n";
  std::string random(200, '\0');
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = char((i * 7919 + 13) % 251);
  const struct {
    const char* folder;
    std::string text;
    bool preset;
  } cases[] = {
      {"Cut", good.substr(0, good.size() - 7), true},
      {"KeyFirst", "Stray = 1\r\n" + good, true},
      {"Twice", good + "[Header]\r\nName = \"Again\"\r\n", true},
      {"Nul", "[Header]\r\nName = \"N" + std::string(1, '\0') + "ul\"\r\nNorth = 0\r\n", true},
      {"Numbers", good + "[Light1]\r\nLIGHTmulti = 1e999\r\nLIGHTu = nan\r\n", true},
      {"Random", random, false},
      {"Large", good + "; " + std::string(2u << 20, 'x') + "\r\n", false},
  };
  for (const auto& c : cases) {
    fs::create_directories(sky_ / c.folder);
    std::ofstream(sky_ / c.folder / (std::string(c.folder) + ".ibl"), std::ios::binary) << c.text;
  }
  TWPaletteIBL* p = Browse(sky_);
  ASSERT_NE(p, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const auto at = std::find_if(p->Cells().begin(), p->Cells().end(),
                                 [&](const auto& cell) { return cell->Name() == c.folder; });
    ASSERT_NE(at, p->Cells().end());
    EXPECT_EQ((*at)->preset != nullptr, c.preset);
  }
  EXPECT_TRUE(p->IsVisible());
}

// Folder names as the disk has them: bytes that are no UTF-8, and a name
// longer than a cell's label, drawn in every view mode.
TEST_F(IBLPaletteTest, CellsOfOddlyNamedFoldersDrawInEveryMode) {
  fs::create_directories(sky_ / "\xff\xfe odd");
  std::string longName;
  while (longName.size() < 250) longName += "\xc3\xa9t\xc3\xa9";
  fs::create_directories(sky_ / longName);
  Preset(sky_ / longName, "x", "\xe2\x82");
  TWPaletteIBL* p = Browse(sky_);
  ASSERT_NE(p, nullptr);
  for (std::int32_t mode : {1, 3, 2}) {
    p->ChooseViewMode(mode);
    FWDrawContext dc(p);
    p->Draw(nullptr, &dc);
    for (std::int32_t i = 0; i < p->ItemCount(); ++i) {
      FWRect cell;
      FWDynamicString text;
      if (p->Viewer()->ItemRect(i, cell))
        p->GetHelpText(FWPoint(std::int16_t((cell.top + cell.bottom) / 2), std::int16_t((cell.left + cell.right) / 2)),
                       text);
    }
  }
  EXPECT_EQ(p->ItemCount(), 6);
}

// An icon name that is no plain file (a FIFO nobody writes, a folder) is
// not opened: the browse would wait on it for ever.
TEST_F(IBLPaletteTest, AnIconThatIsNoPlainFileIsNotOpened) {
  fs::create_directories(sky_ / "Pipe");
  std::ofstream(sky_ / "Pipe" / "Pipe.ibl", std::ios::binary) << "[Header]\r\nName = \"Pipe\"\r\nICOfile = \"icon.png\"\r\n";
  ASSERT_EQ(::mkfifo((sky_ / "Pipe" / "icon.png").c_str(), 0600), 0);
  fs::create_directories(sky_ / "Dir");
  std::ofstream(sky_ / "Dir" / "Dir.ibl", std::ios::binary) << "[Header]\r\nName = \"Dir\"\r\nICOfile = \"icon.png\"\r\n";
  fs::create_directories(sky_ / "Dir" / "icon.png");
  TWPaletteIBL* p = Browse(sky_);
  ASSERT_NE(p, nullptr);
  for (const auto& cell : p->Cells())
    if (cell->preset) EXPECT_EQ(cell->icon, nullptr) << cell->Name();
  EXPECT_EQ(Names(p), (std::vector<std::string>{"Sky", "B", "C", "a*", "Dir*", "Pipe*"}));
}

}  // namespace
