// Element > 3-D Text in the running program: the text and font entry, the
// settings dialog and the save dialog as a user answers them, then the
// written FACT file in the scene as a new model.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "animator/files/project_state.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/model_file_element.h"
#include "animator/shell/element_menu.h"
#include "animator/text3d/text_tool.h"
#include "animator/text3d/ui_glyphar_dialog.h"
#include "animator/text3d/ui_text_and_font.h"
#include "base/fw_string.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/file_dialogs.h"
#include "framework/headless/headless_window_system.h"
#include "framework/idle.h"
#include "framework/view_manager.h"
#include "started_program.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/import_options.h"
#include "animator/translators/tw_translator.h"
#include "base/files/strm_file_stream.h"

#include <cmath>
#include <map>
#include <tuple>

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

}  // namespace
