// The Edit menu reaching the camera and light dialogs once they are made:
// their map lists are their own items (Copy names the list's slot and copies
// its maps, Cut and Clear leave it), their text fields take the commands
// otherwise, and pasted texture maps go to the dialog's element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/elements/camera_dialog.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/tests/camera_dialog_test_support.h"
#include "animator/elements/tests/light_dialog_test_support.h"
#include "animator/shell/element_dialog_edit.h"
#include "animator/shell/file_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/menu_state_services.h"
#include "animator/shell/preferences_commands.h"
#include "animator/shell/selection_paste_services.h"
#include "animator/shell/tests/menu_test_support.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/op_menu.h"
#include "framework/program_clipboard.h"
#include "framework/view_manager.h"

namespace {

using camera_test::MapListDouble;

constexpr std::int16_t kCut = 3, kCopy = 4, kPaste = 5, kClear = 6;
constexpr Atlas::FourCC kMapsType = Atlas::MakeFourCC("TWMP");

class MapsReader : public TextureMapPasteServices {
 public:
  bool SelectionPaste_Read(const ClipboardSnapshot&) override { return ++reads, true; }
  void SelectionPaste_Apply(Element* element, std::int32_t group) override { applied.push_back({element, group}); }
  void SelectionPaste_Done() override { ++done; }
  struct Apply {
    Element* element;
    std::int32_t group;
    bool operator==(const Apply&) const = default;
  };
  int reads = 0, done = 0;
  std::vector<Apply> applied;
};

// Both dialogs made over the map lists' double, the program's menu bar on
// top.
class DialogEditMenu : public light_test::LightDialogTest {
 protected:
  void SetUp() override {
    MapLists::Install(&mapLists_);
    LightDialogTest::SetUp();
    FreeMapsWithTheirElements();
    FilmSizeDialog::Install(&filmSizes_);
    ASSERT_TRUE(CreateCameraDialog());
    ASSERT_NE(CameraDialog(), nullptr);
    MenuState::Install(&state_);
    FileMenu_Install();
    ASSERT_TRUE(App_InstallMenus());
    PreferencesMenu_Install();
    ClearClipboard();
  }
  void TearDown() override {
    ClearClipboard();
    TextureMapPaste::Install(nullptr);
    MenuState::Install(nullptr);
    App_ResetMenuDispatch();
    DestroyCameraDialog();
    FilmSizeDialog::Install(nullptr);
    LightDialogTest::TearDown();
    MapLists::Install(nullptr);
  }

 public:  // the case table names them
  // The camera with a background, a projected map and no foreground, shown
  // in the dialog in front.
  Element* Front();
  // A light with a projected slide, its row selected, in the dialog in
  // front.
  Element* FrontLight();

 protected:
  static void ToFront(FWWindow* dialog) {
    dialog->Show();
    static_cast<TWDialog*>(dialog)->BringToFront();
  }
  static void Focus(FWWindow* dialog, std::int32_t id) {
    FWView* view = dialog->ViewMngr().FindViewById(id);
    ASSERT_NE(view, nullptr) << id;
    dialog->ViewMngr().SetFocusView(view);
    dialog->FocusChanged(view);
  }
  static std::string TextOf(std::int16_t item) {
    FWUserOp* op = shell_test::UpdatedItem(kMenuEdit, item);
    return op ? std::string(op->Text().CString()) : "(no item)";
  }
  static EditText* FocusField(std::int32_t id, const char* text) {
    auto* field = FWFindControl<EditText>(CameraDialog(), id);
    if (!field) return nullptr;
    CameraDialog()->ViewMngr().SetFocusView(field);
    CameraDialog()->FocusChanged(field);
    field->SetTextC(text);
    field->SetSelection(0, std::int32_t(std::string(text).size()));
    return field;
  }

  shell_test::MenuStateDouble state_;
  MapListDouble mapLists_;
  camera_test::NoFilmSize filmSizes_;
};

Element* DialogEditMenu::Front() {
  CameraElement* c = NewCamera();
  camera_test::AddTextureMap(c, 21, "/tmp/plates/plate.png");
  camera_test::AddTextureMap(c, 9, "/tmp/plates/wall.png");
  OpenCameraDialogFor(c);
  Drain();
  ToFront(CameraDialog());
  return c;
}
Element* DialogEditMenu::FrontLight() {
  LightElement* l = NewLight(kLightSpot);
  camera_test::AddTextureMap(l, 23, "/tmp/maps/slide.png");
  OpenLightDialogFor(l);
  Drain();
  if (auto* box = dynamic_cast<camera_test::ActingList*>(LightDialog()->ViewMngr().FindViewById(1182)))
    box->SelectItem(0);
  ToFront(LightDialog());
  return l;
}

struct DialogCase {
  const char* name;
  Element* (DialogEditMenu::*open)();
  FWWindow* (*window)();
  std::int32_t list;
  const char* copyText;  // empty: Copy disabled
  std::int32_t pasteGroup;
};
FWWindow* CameraWindow() { return CameraDialog(); }
FWWindow* LightWindow() { return LightDialog(); }

const DialogCase kDialogs[] = {
    {"camera background", &DialogEditMenu::Front, CameraWindow, 1062, "Copy Background Image", 9},
    {"camera maps", &DialogEditMenu::Front, CameraWindow, 1100, "Copy Texture Map", 9},
    {"camera foreground, none there", &DialogEditMenu::Front, CameraWindow, 1068, "", 9},
    {"light", &DialogEditMenu::FrontLight, LightWindow, 1182, "Copy Texture Map", 23},
};

// Each map list made current: what Copy says and copies; Cut and Clear are
// the list's to refuse.
TEST_F(DialogEditMenu, AFocusedMapListIsTheDialogsCurrentItem) {
  for (const DialogCase& c : kDialogs) {
    SCOPED_TRACE(c.name);
    (this->*c.open)();
    Focus(c.window(), c.list);
    const std::size_t copied = mapLists_.copied.size();
    if (*c.copyText) {
      EXPECT_EQ(TextOf(kCopy), c.copyText);
      ASSERT_TRUE(shell_test::RunIfEnabled(kMenuEdit, kCopy));
      ASSERT_EQ(mapLists_.copied.size(), copied + 1);
      EXPECT_EQ(mapLists_.copied.back(), c.list);
    } else {
      EXPECT_FALSE(shell_test::ItemEnabled(kMenuEdit, kCopy)) << TextOf(kCopy);
    }
    EXPECT_FALSE(shell_test::ItemEnabled(kMenuEdit, kCut));
    EXPECT_FALSE(shell_test::ItemEnabled(kMenuEdit, kClear));
  }
}

// Without a current list the dialog's focused field takes the commands.
TEST_F(DialogEditMenu, WithoutACurrentListTheDialogsFieldTakesTheCommands) {
  Front();
  EditText* field = FocusField(34, "35");
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(CameraDialogFocusedMapList(), 0);
  EXPECT_EQ(TextOf(kCopy), "Copy Text");
  EXPECT_EQ(TextOf(kCut), "Cut");
  ASSERT_TRUE(shell_test::RunIfEnabled(kMenuEdit, kCut));
  FWDynamicString text;
  field->GetText(text);
  EXPECT_STREQ(text.CString(), "");
  EXPECT_TRUE(mapLists_.copied.empty());
}

// Texture maps on the clipboard are pasted into the element of the dialog
// in front, in its map group, read whole first and freed after.
TEST_F(DialogEditMenu, PastedTextureMapsGoToTheDialogsElement) {
  MapsReader reader;
  TextureMapPaste::Install(&reader);
  const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  PutClipboardData(kMapsType, bytes, sizeof bytes);
  for (const DialogCase& c : kDialogs) {
    SCOPED_TRACE(c.name);
    reader.applied.clear();
    Element* shown = (this->*c.open)();
    EXPECT_EQ(TextOf(kPaste), "Paste Texture Maps");
    ASSERT_TRUE(shell_test::RunIfEnabled(kMenuEdit, kPaste));
    EXPECT_EQ(reader.applied, (std::vector<MapsReader::Apply>{{shown, c.pasteGroup}}));
    EXPECT_EQ(reader.done, reader.reads);
  }
}

// A dialog that is gone is no longer asked.
TEST_F(DialogEditMenu, ADestroyedDialogLeavesTheMenu) {
  Front();
  CameraDialogRevealMapList(21);  // lights the background list
  ASSERT_TRUE(shell_test::ItemEnabled(kMenuEdit, kCopy));
  DestroyCameraDialog();
  EXPECT_FALSE(shell_test::ItemEnabled(kMenuEdit, kCopy));
}

}  // namespace
