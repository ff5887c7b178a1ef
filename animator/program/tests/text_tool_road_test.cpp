// Element > 3-D Text in the running program: the text and font entry, the
// settings dialog and the save dialog as a user answers them, then the
// written FACT file in the scene as a new model, and that model rendered.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

#include "animator/channels/curves/project_time.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/model_file_element.h"
#include "animator/shell/element_menu.h"
#include "animator/text3d/fnt_font.h"
#include "animator/text3d/text_tool.h"
#include "animator/text3d/ui_glyphar_dialog.h"
#include "animator/text3d/ui_text_and_font.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/import_options.h"
#include "animator/translators/tw_translator.h"
#include "base/files/atlas_modules.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/file_dialogs.h"
#include "framework/headless/headless_window_system.h"
#include "framework/idle.h"
#include "framework/view_manager.h"
#include "rendered_scene_fixture.h"
#include "started_program.h"

namespace {

namespace fs = std::filesystem;

void Type(FWWindow* dialog, std::int32_t item, const std::string& text) {
  FWSetEditTextString(dialog, item, FWDynamicString(text.c_str()), nullptr);
}

// The user: "Ag", a line break and "B" in DejaVu Sans; a bevel of 5 at 45
// degrees in two steps on both sides; saved as the file given.
class TextUser : public FWIdleTimer {
 public:
  void Fire() override {
    auto* dialog = started_program::ModalOrRetry<FWModalDialog>(this);
    if (!dialog) return;
    if (auto* entry = dynamic_cast<Glyphar::TextAndFontDialog*>(dialog)) {
      Type(entry, Glyphar::kTextItem, "Ag\nB");
      const auto& fonts = entry->Fonts();
      for (std::size_t i = 0; i < fonts.size(); ++i)
        if (std::string(fonts[i].begin(), fonts[i].end()) == "DejaVu Sans") {
          auto* popup = dynamic_cast<Popup*>(entry->ViewMngr().FindViewById(Glyphar::kFontListItem));
          popup->SelectItem(std::int32_t(i));
          entry->DoControl(popup);
        }
      seen += "entry ";
    } else if (dynamic_cast<Glyphar::UI_GlypharDialog*>(dialog)) {
      Type(dialog, 33, "5");
      Type(dialog, 34, "45");
      Type(dialog, 35, "2");
      FWSetCheckBoxValue(dialog, 36, true, nullptr);
      seen += "settings ";
    } else if (dynamic_cast<FD_FileDialogWindow*>(dialog)) {
      Type(dialog, FD_FileDialogWindow::kNameItem, path);
      seen += "save ";
    } else {
      seen += "other ";
      return;
    }
    FWIdleTimer::StartOnce(this, 10);
    auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
    ws.SetFocus(0);
    ws.InjectKeyDown(FWKey::kReturn);
    ws.InjectKeyUp(FWKey::kReturn);
  }
  std::string path, seen;
};

// One character's groups read back, welded by position: whether every edge
// is used once in each direction, and the signed volume.
struct Solid {
  std::map<std::tuple<long, long, long>, int> ids;
  std::map<std::pair<int, int>, int> edges;
  double volume = 0;
  int Id(const TW_Point3<float>& p) {
    const auto key = std::make_tuple(std::lround(p.x * 1e3), std::lround(p.y * 1e3), std::lround(p.z * 1e3));
    return ids.emplace(key, int(ids.size())).first->second;
  }
  void Add(const GroupSpace::Group& g) {
    const auto& starts = g.polygonStarts->items;
    const auto& corners = g.polygonPoints->items;
    const auto& points = g.points->items;
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : corners.size();
      std::vector<TW_Point3<float>> polygon;
      for (std::size_t c = starts[i]; c < end; ++c) polygon.push_back(points[corners[c]]);
      for (std::size_t c = 0; c < polygon.size(); ++c) {
        ++edges[{Id(polygon[c]), Id(polygon[(c + 1) % polygon.size()])}];
        if (c >= 1 && c + 1 < polygon.size()) {
          const auto& a = polygon[0];
          const auto& b = polygon[c];
          const auto& d = polygon[c + 1];
          volume += (double(a.x) * (double(b.y) * d.z - double(b.z) * d.y) - double(a.y) * (double(b.x) * d.z - double(b.z) * d.x) +
                     double(a.z) * (double(b.x) * d.y - double(b.y) * d.x)) / 6;
        }
      }
    }
  }
  bool Closed() const {
    for (const auto& [edge, count] : edges) {
      const auto back = edges.find({edge.second, edge.first});
      if (count != 1 || back == edges.end() || back->second != 1) return false;
    }
    return !edges.empty();
  }
};

class TextToolRoad : public started_program::StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    ASSERT_TRUE(Start()->Started());
    files_.next = (scratch_ / "text.prj").string();
    Menu(1);
    ASSERT_TRUE(Project_State().open);
  }
  void TearDown() override {
    Menu(5);
    if (FWHasApp()) FWDeleteApp();
    EXPECT_FALSE(Glyphar::TextToolIsSetUp()) << "the teardown releases the tool";
    StartedProgram::TearDown();
  }
};

TEST_F(TextToolRoad, TheElementMenusTextToolPutsTheWrittenModelInTheScene) {
  TextUser user;
  user.path = (scratch_ / "Ag B").string();
  FWIdleTimer::StartOnce(&user, 10);
  ElementMenu_Command(kMenuElement, 11);
  EXPECT_EQ(user.seen, "entry settings save ");
  Element* model = Element_FirstOfKind(kKindModelFile);
  ASSERT_NE(model, nullptr);
  Atlas::FS_Locator file;
  ModelFile_GetFileSpec(model, &file);
  ASSERT_TRUE(fs::exists(file.PathString())) << file.PathString();
  EXPECT_EQ(fs::path(file.PathString()).parent_path(), scratch_);
  std::ifstream in(file.PathString(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::size_t groups = 0;
  for (std::size_t at = bytes.find("GRUP"); at != std::string::npos; at = bytes.find("GRUP", at + 1)) ++groups;
  EXPECT_EQ(groups, 15u) << "five parts of A, g and B; none for the line break";
  for (const char* name : {"Group A", "Group g FrontBevel", "Group B BackBevel"})
    EXPECT_NE(bytes.find(name), std::string::npos) << name;
  EXPECT_EQ(Glyphar::TextToolSavedSettings()->bevelSteps, 2);

  // Read back with the object-file reader: each character's five groups
  // make one closed solid.
  TW_Translator read;
  Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
  ImportOptions options;
  BabelLib::Fm_FactImporter().Import(read, stream, options);
  std::map<std::string, Solid> characters;
  int count = 0;
  for (GroupSpace::Group* g = read.FirstGroup(); g; g = read.NextGroup(), ++count)
    characters[g->name.substr(0, 7)].Add(*g);
  EXPECT_EQ(count, 15);
  ASSERT_EQ(characters.size(), 3u);
  for (auto& [name, solid] : characters) {
    EXPECT_TRUE(solid.Closed()) << name;
    EXPECT_GT(solid.volume, 1000) << name << " faces outwards";
  }
}

// The text rasterised by FreeType alone: DejaVu Sans at `em` pixels, unhinted,
// the pen moved by each glyph's linear advance and a line feed going one
// OS/2 line height down; a pixel is ink when it is at least half covered.
struct Ink {
  int width = 0, height = 0;
  std::vector<bool> on;
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && on[std::size_t(y) * width + x]; }
};
Ink RasteriseText(const std::u32string& text, double em) {
  Ink ink;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
    ADD_FAILURE() << "no DejaVu Sans";
    return ink;
  }
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face), 0);
  FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const double line = double(os2->usWinAscent + os2->usWinDescent) * em / face->units_per_EM;
  const double ascent = double(os2->usWinAscent) * em / face->units_per_EM;
  ink.width = int(em * 4);
  ink.height = int(line * 3);
  ink.on.assign(std::size_t(ink.width) * ink.height, false);
  double penX = 0, baseline = ascent;
  for (char32_t c : text) {
    if (c == U'\n') {
      penX = 0, baseline += line;
      continue;
    }
    FT_Vector shift{FT_Pos(std::lround((penX - std::floor(penX)) * 64)), 0};
    FT_Set_Transform(face, nullptr, &shift);
    EXPECT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
    const FT_Bitmap& b = face->glyph->bitmap;
    const int left = int(std::floor(penX)) + face->glyph->bitmap_left, top = int(std::lround(baseline)) - face->glyph->bitmap_top;
    for (unsigned y = 0; y < b.rows; ++y)
      for (unsigned x = 0; x < b.width; ++x)
        if (b.buffer[y * unsigned(b.pitch) + x] >= 128) {
          const int px = left + int(x), py = top + int(y);
          if (px >= 0 && py >= 0 && px < ink.width && py < ink.height) ink.on[std::size_t(py) * ink.width + px] = true;
        }
    penX += face->glyph->linearHoriAdvance / 65536.0;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return ink;
}

struct PixelBox {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  void Add(int x, int y) { x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y); }
};

// The same user's text, written by the text tool and imported into a new
// scene the way the palette's command does, rendered by the renderer process.
class TextToolRender : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    // The base modules are held for the run, as the program's start holds
    // them: the tool's set-up only counts itself in.
    AtlasStartup();
    RenderedSceneTest::SetUp();
    new FWApp;  // the dialogs run modal in the application's event loop
    Glyphar::TextToolSetup();
  }
  void TearDown() override {
    Glyphar::TextToolTeardown();
    FWDeleteApp();
    RenderedSceneTest::TearDown();
    AtlasShutdown();
  }
};

TEST_F(TextToolRender, TheWrittenModelsFrontFacesRenderAsFreeTypeDrawsTheText) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "text.prj").c_str()))) << LastAlert();
  UseTestOutput();
  gProjectTime.rangeMode = 3;
  MapsOff();
  TextUser user;
  user.path = (folder_ / "AgB.fac").string();
  FWIdleTimer::StartOnce(&user, 10);
  Atlas::FS_Locator file;
  ASSERT_TRUE(Glyphar::TextToolCommand(file)) << LastAlert();
  EXPECT_EQ(user.seen, "entry settings save ");
  ASSERT_TRUE(ImportObjectFile(kImportSilent, file, Atlas::FS_Locator())) << LastAlert();

  // The front faces' box in the file, and the side they face.
  TW_Translator read;
  {
    Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
    ImportOptions options;
    BabelLib::Fm_FactImporter().Import(read, stream, options);
  }
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9, front = 0, back = 0;
  for (GroupSpace::Group* g = read.FirstGroup(); g; g = read.NextGroup())
    for (const auto& p : g->points->items) {
      if (g->name.find("FrontFace") != std::string::npos) {
        x0 = std::min(x0, double(p.x)), x1 = std::max(x1, double(p.x));
        y0 = std::min(y0, double(p.y)), y1 = std::max(y1, double(p.y));
        front = p.z;
      } else if (g->name.find("BackFace") != std::string::npos) {
        back = p.z;
      }
    }
  ASSERT_LT(x0, x1);
  const double toward = front > back ? 1 : -1;

  // Looking straight at the front faces from their side, near enough for
  // the text to fill most of the frame's height.
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr);
  OwnFormatAndBackground(camera);
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // The scene's up is z, the text's axis: the camera sits a hundredth of a
  // radian off that axis towards the text's up, for its picture's up to be
  // the text's.
  const double distance = 2.2 * (y1 - y0);
  SetThree(camera, 1010, cx, cy + 0.01 * distance, front + toward * distance);
  SetThree(camera, 1100, cx, cy, front);
  LightSetType(Element_FirstOfKind(kKindLight), 4);
  const rendered_scene::Rgb frame = RenderFrameZero();
  ASSERT_EQ(frame.width, 320);

  // Red pixels: the front faces.
  PixelBox redBox;
  std::vector<bool> red(std::size_t(frame.width) * frame.height, false);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const std::uint8_t* p = frame.At(x, y);
      if (p[0] > 60 && p[0] > p[1] && p[0] > p[2]) {
        red[std::size_t(y) * frame.width + x] = true;
        redBox.Add(x, y);
      }
    }
  ASSERT_GT(redBox.x1, redBox.x0) << "no red in the frame";
  EXPECT_GT(redBox.x0, 0);
  EXPECT_LT(redBox.x1, frame.width - 1) << "the text fits the frame";

  // FreeType's text at the frame's scale (the front faces' width in the file
  // against their width in pixels), its box centred on theirs.
  const double scale = (redBox.x1 - redBox.x0 + 1) / (x1 - x0);
  const Ink ink = RasteriseText(U"Ag\nB", 100.0 * Glyphar::Fnt_DisplayResolution() / 72 * scale);
  PixelBox inkBox;
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x)
      if (ink.At(x, y)) inkBox.Add(x, y);
  ASSERT_GT(inkBox.x1, inkBox.x0);
  EXPECT_NEAR(inkBox.y1 - inkBox.y0, redBox.y1 - redBox.y0, 3) << "the same height at that scale";
  // The two pictures are laid over each other where they agree best, within
  // two pixels of their boxes' centres lying on each other.
  struct Overlap {
    std::size_t both = 0, redOnly = 0, inkOnly = 0;
  };
  const int cx0 = (inkBox.x0 + inkBox.x1 - redBox.x0 - redBox.x1) / 2, cy0 = (inkBox.y0 + inkBox.y1 - redBox.y0 - redBox.y1) / 2;
  Overlap best;
  for (int dy = cy0 - 2; dy <= cy0 + 2; ++dy)
    for (int dx = cx0 - 2; dx <= cx0 + 2; ++dx) {
      Overlap o;
      for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
          const bool r = red[std::size_t(y) * frame.width + x], i = ink.At(x + dx, y + dy);
          o.both += r && i, o.redOnly += r && !i, o.inkOnly += i && !r;
        }
      if (o.both > best.both) best = o;
    }
  // FreeType's pixels are covered by the front faces, and the front faces
  // cover little else.
  const double covered = double(best.both) / double(best.both + best.inkOnly);
  const double within = double(best.both) / double(best.both + best.redOnly);
  EXPECT_GE(covered, 0.95) << best.both << " of " << best.both + best.inkOnly << " of FreeType's pixels";
  EXPECT_GE(within, 0.95) << best.both << " of " << best.both + best.redOnly << " red pixels";
}

}  // namespace
