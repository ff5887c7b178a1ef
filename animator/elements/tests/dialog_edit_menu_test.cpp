// The Edit menu reaching the camera dialog once the dialog is made: its map
// lists are its own items (Copy names the list's slot and copies its maps,
// Cut and Clear leave it), its text fields take the commands otherwise, and
// pasted texture maps go to the dialog's camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/elements/camera_dialog.h"
#include "animator/elements/tests/camera_dialog_test_support.h"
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

using camera_test::CameraDialogTest;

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

class DialogEditMenu : public CameraDialogTest {
 protected:
  void SetUp() override {
    CameraDialogTest::SetUp();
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
    CameraDialogTest::TearDown();
  }
  // The camera with a background, a projected map and no foreground, shown
  // in the dialog in front.
  CameraElement* Front() {
    CameraElement* c = NewCamera();
    AddMap(c, 21, "/tmp/plates/plate.png");
    AddMap(c, 9, "/tmp/plates/wall.png");
    OpenCameraDialogFor(c);
    Drain();
    CameraDialog()->Show();
    CameraDialog()->BringToFront();
    return c;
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
};

// Each map list made current: what Copy says and copies; Cut and Clear are
// the list's to refuse.
TEST_F(DialogEditMenu, AFocusedMapListIsTheDialogsCurrentItem) {
  struct Case {
    std::int32_t list;
    const char* copyText;  // empty: Copy disabled
  } cases[] = {
      {1062, "Copy Background Image"},
      {1100, "Copy Texture Map"},
      {1068, ""},  // the camera has no foreground: nothing to copy
  };
  Front();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    FocusField(34, "35");  // a field held the focus before
    FWView* list = CameraDialog()->ViewMngr().FindViewById(c.list);
    ASSERT_NE(list, nullptr);
    CameraDialog()->ViewMngr().SetFocusView(list);
    CameraDialog()->FocusChanged(list);
    ASSERT_NE(CameraDialogFocusedMapList(), 0);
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

// Texture maps on the clipboard are pasted into the dialog's camera, in the
// camera's map group, read whole first and freed after.
TEST_F(DialogEditMenu, PastedTextureMapsGoToTheDialogsCamera) {
  MapsReader reader;
  TextureMapPaste::Install(&reader);
  CameraElement* camera = Front();
  const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  PutClipboardData(kMapsType, bytes, sizeof bytes);
  EXPECT_EQ(TextOf(kPaste), "Paste Texture Maps");
  ASSERT_TRUE(shell_test::RunIfEnabled(kMenuEdit, kPaste));
  EXPECT_EQ(reader.reads, 1);
  EXPECT_EQ(reader.applied, (std::vector<MapsReader::Apply>{{camera, 9}}));
  EXPECT_EQ(reader.done, 1);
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
