// The Edit menu's Cut, Copy, Paste and Clear along their whole chain on a
// headless program: floating text fields, the layout window, the path
// window, the element dialog in front, the scene and the pastes onto the
// selection, with the item texts naming the target that takes each.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "animator/channels/path_window_edit_services.h"
#include "animator/files/project_state.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/scene/element.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection.h"
#include "animator/shell/edit_commands.h"
#include "animator/shell/element_clipboard.h"
#include "animator/shell/element_dialog_edit.h"
#include "animator/shell/layout_edit_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/preferences_commands.h"
#include "animator/shell/selection_paste_services.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "framework/controls/edit_text.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/program_clipboard.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

constexpr Atlas::FourCC kMaterialType = Atlas::MakeFourCC("TWMA");
constexpr Atlas::FourCC kMapsType = Atlas::MakeFourCC("TWMP");
constexpr Atlas::FourCC kCameraSettingsType = Atlas::MakeFourCC("TWRS");
constexpr Atlas::FourCC kKeyPointsType = Atlas::MakeFourCC("TWKP");
constexpr Atlas::FourCC kLayerShadersType = Atlas::MakeFourCC("LSHD");

using shell_test::LayerWindow;

std::string TextOf(EditText* field) {
  FWDynamicString text;
  field->GetText(text);
  return text.CString();
}

class LayoutDouble : public LayoutEditServices {
 public:
  FWWindow* LayoutEdit_Window() override { return window; }
  bool LayoutEdit_TextInUse() override { return false; }
  void LayoutEdit_TextUndo() override {}
  void LayoutEdit_ShowCurrentValue() override {}
  bool LayoutEdit_CanCopyValues() override { return valuesSelected; }
  bool LayoutEdit_CopyValues() override { return ++copies, true; }
  bool LayoutEdit_PasteValues() override { return ++pastes, true; }
  FWWindow* window = nullptr;
  bool valuesSelected = false;
  int copies = 0, pastes = 0;
};

class PathDouble : public PathWindowEditServices {
 public:
  bool PathEdit_Can(PathEditMode mode) override { return pointsSelected || mode == PathEditMode::kPaste; }
  void PathEdit_Run(PathEditMode mode) override { runs.push_back(mode); }
  std::int16_t PathEdit_DeleteLabel() override { return 33; }
  bool pointsSelected = false;
  std::vector<PathEditMode> runs;
};

class DialogDouble : public ElementDialogEdit {
 public:
  DialogDouble(std::int32_t kind, LayerWindow* window) : kind_(kind), window_(window) {}
  FWWindow* DialogEdit_Window() override { return window_; }
  std::int32_t DialogEdit_Kind() override { return kind_; }
  std::int16_t DialogEdit_CurrentItem() override { return current; }
  CopyChoice DialogEdit_CopyChoice(FWDynamicString& label) override {
    if (choice == CopyChoice::kCopies) label.Set(copyLabel.c_str());
    return choice;
  }
  void DialogEdit_Copy() override { ++copies; }
  bool DialogEdit_PasteLabel(Atlas::FourCC, FWDynamicString& label) override {
    label.Set("Paste Layer Shaders");
    return true;
  }
  void DialogEdit_Paste(const ClipboardSnapshot& data) override { pasted.push_back(data.type); }

  std::int16_t current = 0;
  CopyChoice choice = CopyChoice::kNoChoice;
  std::string copyLabel;
  int copies = 0;
  std::vector<Atlas::FourCC> pasted;

 private:
  std::int32_t kind_;
  LayerWindow* window_;
};

// A payload reader that accepts or refuses what it is given and records
// each element it is applied to with its map slot group.
template <class Services>
class ReaderDouble : public Services {
 public:
  bool SelectionPaste_Read(const ClipboardSnapshot& data) override {
    readBytes = data.length;
    return accepts;
  }
  void SelectionPaste_Apply(Element* e, std::int32_t group) override {
    applied.push_back({e, group});
    recordingWhileApplied = Undo::Get() && Undo::Get()->Undo_IsRecording();
    if (afterApply) afterApply();
  }
  std::function<void()> afterApply;
  void SelectionPaste_Done() override { ++done; }
  bool accepts = true;
  std::uint32_t readBytes = 0;
  std::vector<std::pair<Element*, std::int32_t>> applied;
  bool recordingWhileApplied = false;
  int done = 0;
};

// A material reader whose payload carries maps, recording what it was told
// to do with them.
class MaterialWithMaps : public ReaderDouble<MaterialPasteServices> {
 public:
  bool MaterialPaste_CarriesMaps() override { return carriesMaps; }
  void MaterialPaste_TakeMaps(MaterialMapsPaste how) override { told.push_back(how); }
  bool carriesMaps = true;
  std::vector<MaterialMapsPaste> told;
};

class EditRouting : public shell_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    Element_RegisterKind(kKindMaterial);
    Element_SetKindRoutines(kKindMaterial, &materials_);
    shell_test::ProgramMenus_Install(&state);
    PreferencesMenu_Install();
    ViewChanges::Install(&views);
    LayoutEdit::Install(&layout);
    ClearClipboard();
    Project_State().open = true;
    Selection_Reset();
  }
  void TearDown() override {
    Selection_Reset();
    ClearClipboard();
    for (ElementDialogEdit* d : installed_) ElementDialogEdit_Remove(d);
    PathWindowEdit::Install(nullptr);
    MaterialPaste::Install(nullptr);
    TextureMapPaste::Install(nullptr);
    CameraSettingsPaste::Install(nullptr);
    LayoutEdit::Install(nullptr);
    ViewChanges::Install(nullptr);
    shell_test::ProgramMenus_Remove();
    Element_SetKindRoutines(kKindMaterial, nullptr);
    ProjectTest::TearDown();
  }
  static Element* Added(int kind) {
    Element* e = Element_Create(kind);
    Element_AddToScene(e);
    return e;
  }
  static Element* Selected(int kind) {
    Element* e = Added(kind);
    Selection_Add(e);
    return e;
  }
  static bool InScene(const Element* e) {
    for (Element* x = Element_ListHead(); x; x = Element_Next(x))
      if (x == e) return true;
    return false;
  }
  static bool Run(std::int16_t item) {
    FWUserOp* op = App_FindEnabledCommand(kMenuEdit, item);
    if (!op) return false;
    App_RunMenuCommand(op);
    return true;
  }
  std::string TextOfItem(std::int16_t item) {
    FWUserOp* op = shell_test::UpdatedItem(kMenuEdit, item);
    return op ? std::string(op->Text().CString()) : "(no item)";
  }
  std::string Label(std::int16_t entry) { return AlertText(25202, entry); }
  DialogDouble& Dialog(std::int32_t kind) {
    auto* window = new LayerWindow(0);
    dialogs_.push_back(std::make_unique<DialogDouble>(kind, window));
    ElementDialogEdit_Install(dialogs_.back().get());
    installed_.push_back(dialogs_.back().get());
    views.front = 0;  // a dialog, not a view, is in front
    return *dialogs_.back();
  }
  static void Put(Atlas::FourCC type, std::uint32_t length = 8) {
    std::vector<std::uint8_t> bytes(length, 1);
    PutClipboardData(type, bytes.data(), length);
  }

  shell_test::MenuStateDouble state;
  shell_test::FrontWindowDouble views;
  LayoutDouble layout;
  PathDouble path;
  object_file_test::PlainKind materials_{kKindMaterial};
  std::vector<std::unique_ptr<DialogDouble>> dialogs_;
  std::vector<ElementDialogEdit*> installed_;
};

// The routing table: for each arrangement of windows, focus and selection,
// which target Cut, Copy, Paste and Clear reach.
TEST_F(EditRouting, EachArrangementSendsTheCommandsToItsTarget) {
  // A floating window's focused field wins even with elements selected in a
  // view in front.
  {
    Element* light = Selected(kKindLight);
    views.front = 1;
    auto* palette = new LayerWindow(1);
    EditText* field = palette->FocusedField("12.5");
    EXPECT_EQ(TextOfItem(kEditItemClear), Label(4));
    ASSERT_TRUE(Run(kEditItemCopy));
    EXPECT_FALSE(ClipboardHasType(kElementsClipType)) << "no elements were copied";
    ASSERT_TRUE(Run(kEditItemCut));
    EXPECT_EQ(TextOf(field), "");
    ASSERT_TRUE(Run(kEditItemPaste));
    EXPECT_EQ(TextOf(field), "12.5");
    field->SetSelection(0, 4);
    ASSERT_TRUE(Run(kEditItemClear));
    EXPECT_EQ(TextOf(field), "");
    EXPECT_TRUE(InScene(light)) << "the scene was not cleared";
    delete palette;
    Selection_Reset();
  }
  // The layout window in front with keys selected: its keys.
  {
    layout.window = new LayerWindow(0);
    layout.valuesSelected = true;
    views.front = 101;
    EXPECT_EQ(TextOfItem(kEditItemCopy), Label(19));
    ASSERT_TRUE(Run(kEditItemCopy));
    EXPECT_EQ(layout.copies, 1);
    Put(kValueTableClipType);
    EXPECT_EQ(TextOfItem(kEditItemPaste), Label(12));
    ASSERT_TRUE(Run(kEditItemPaste));
    EXPECT_EQ(layout.pastes, 1);
    delete layout.window;
    layout.window = nullptr;
  }
  // An element dialog in front: its text field, its own copy, its paste.
  {
    DialogDouble& dialog = Dialog(410);
    EditText* field = static_cast<LayerWindow*>(dialog.DialogEdit_Window())->FocusedField("Chrome");
    dialog.choice = ElementDialogEdit::CopyChoice::kCopies;
    dialog.copyLabel = "Copy Reflection Map";
    EXPECT_EQ(TextOfItem(kEditItemCopy), "Copy Reflection Map");
    ASSERT_TRUE(Run(kEditItemCopy));
    EXPECT_EQ(dialog.copies, 1);
    ASSERT_TRUE(Run(kEditItemCut));
    EXPECT_EQ(TextOf(field), "");
    Put(kMaterialType);
    EXPECT_EQ(TextOfItem(kEditItemPaste), Label(6));
    ASSERT_TRUE(Run(kEditItemPaste));
    EXPECT_EQ(dialog.pasted, std::vector<Atlas::FourCC>{kMaterialType});
    ClearClipboard();
  }
  // A world view with elements selected: the scene, Clear in one undo step.
  {
    ElementDialogEdit_Remove(installed_.back());
    Element* light = Selected(kKindLight);
    views.front = 2;
    EXPECT_EQ(TextOfItem(kEditItemClear), Label(4));
    const int steps = undo_.steps;
    ASSERT_TRUE(Run(kEditItemClear));
    EXPECT_FALSE(InScene(light));
    EXPECT_EQ(undo_.steps, steps + 1);
  }
}

TEST_F(EditRouting, ThePathWindowInFrontTakesItsSelectedPoints) {
  PathWindowEdit::Install(&path);
  views.front = 102;
  EXPECT_FALSE(Run(kEditItemCopy)) << "no points selected";
  EXPECT_FALSE(Run(kEditItemPaste)) << "no key points on the clipboard";
  path.pointsSelected = true;
  EXPECT_EQ(TextOfItem(kEditItemCut), Label(27));
  EXPECT_EQ(TextOfItem(kEditItemCopy), Label(24));
  EXPECT_EQ(TextOfItem(kEditItemClear), Label(33)) << "the path window names what it deletes";
  Put(kKeyPointsType);
  EXPECT_EQ(TextOfItem(kEditItemPaste), Label(15));

  const int steps = undo_.steps;
  for (std::int16_t item : {kEditItemCut, kEditItemCopy, kEditItemPaste, kEditItemClear}) ASSERT_TRUE(Run(item));
  EXPECT_EQ(path.runs, (std::vector<PathEditMode>{PathEditMode::kCut, PathEditMode::kCopy, PathEditMode::kPaste,
                                                   PathEditMode::kDelete}));
  EXPECT_EQ(undo_.steps, steps + 3) << "each change but the copy is one step";

  // Behind another window, or before the path window installs itself, it
  // takes nothing.
  views.front = 1;
  EXPECT_FALSE(Run(kEditItemCopy));
  views.front = 102;
  PathWindowEdit::Install(nullptr);
  EXPECT_FALSE(Run(kEditItemCopy));
  EXPECT_EQ(path.runs.size(), 4u);
}

// While one of the dialog's own items is current its text field takes no
// cut or clear, also not as the front window's field.
TEST_F(EditRouting, ADialogsCurrentItemKeepsCutAndClearFromItsTextField) {
  DialogDouble& dialog = Dialog(400);
  EditText* field = static_cast<LayerWindow*>(dialog.DialogEdit_Window())->FocusedField("Camera");
  dialog.current = 2;
  EXPECT_FALSE(Run(kEditItemCut));
  EXPECT_FALSE(Run(kEditItemClear));
  EXPECT_EQ(TextOf(field), "Camera");
  dialog.current = 0;
  ASSERT_TRUE(Run(kEditItemCut));
  EXPECT_EQ(TextOf(field), "");

  // A dialog reporting no choice hands Copy to its field; one with nothing
  // to copy passes it on.
  dialog.current = 0;
  field->SetTextC("Camera");
  field->SetSelection(0, 6);
  dialog.choice = ElementDialogEdit::CopyChoice::kNoChoice;
  EXPECT_EQ(TextOfItem(kEditItemCopy), Label(18));
  dialog.choice = ElementDialogEdit::CopyChoice::kNothingToCopy;
  field->SetSelection(0, 0);
  EXPECT_FALSE(Run(kEditItemCopy));
  EXPECT_EQ(dialog.copies, 0);
}

// Which clipboard types each dialog kind takes.
TEST_F(EditRouting, EachDialogKindTakesItsOwnClipboardTypes) {
  struct Case {
    std::int32_t kind;
    Atlas::FourCC type;
    bool takes;
    std::string label;
  };
  const Case cases[] = {
      {400, kMapsType, true, Label(8)},        {400, kMaterialType, false, ""},
      {402, kMaterialType, true, Label(6)},    {402, kMapsType, false, ""},
      {436, kMapsType, true, Label(8)},        {408, kLayerShadersType, true, "Paste Layer Shaders"},
      {409, kLayerShadersType, false, ""},     {8100, kMaterialType, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind));
    DialogDouble& dialog = Dialog(c.kind);
    Put(c.type);
    if (c.takes) {
      EXPECT_EQ(TextOfItem(kEditItemPaste), c.label);
    }
    EXPECT_EQ(Run(kEditItemPaste), c.takes);
    EXPECT_EQ(dialog.pasted.size(), c.takes ? 1u : 0u);
    ElementDialogEdit_Remove(&dialog);
    delete dialog.DialogEdit_Window();
  }
}

TEST_F(EditRouting, PastesOntoTheSelectionGoToTheKindsThatTakeThem) {
  ReaderDouble<MaterialPasteServices> material;
  ReaderDouble<TextureMapPasteServices> maps;
  ReaderDouble<CameraSettingsPasteServices> cameras;
  Element* group = Selected(kKindGroup);
  Element* light = Selected(kKindLight);
  Element* camera = Selected(kKindCamera);
  Element* world = Selected(kKindWorld);
  views.front = 1;

  Put(kMaterialType);
  EXPECT_FALSE(Run(kEditItemPaste)) << "no reader of materials installed";
  MaterialPaste::Install(&material);
  EXPECT_EQ(TextOfItem(kEditItemPaste), Label(6));
  const int steps = undo_.steps;
  ASSERT_TRUE(Run(kEditItemPaste));
  EXPECT_EQ(material.applied, (std::vector<std::pair<Element*, std::int32_t>>{{group, 0}}));
  EXPECT_TRUE(material.recordingWhileApplied);
  EXPECT_EQ(undo_.steps, steps + 1);
  EXPECT_EQ(material.done, 1);

  TextureMapPaste::Install(&maps);
  Put(kMapsType);
  ASSERT_TRUE(Run(kEditItemPaste));
  EXPECT_EQ(maps.applied, (std::vector<std::pair<Element*, std::int32_t>>{{group, 0}, {camera, 9}, {world, 11}}));

  CameraSettingsPaste::Install(&cameras);
  Put(kCameraSettingsType);
  ASSERT_TRUE(Run(kEditItemPaste));
  EXPECT_EQ(cameras.applied.size(), 1u);
  EXPECT_EQ(cameras.applied[0].first, camera);

  // Without a selected camera the settings have nowhere to go; in the path
  // window they are not offered either.
  Selection_Reset();
  Selection_Add(light);
  EXPECT_FALSE(Run(kEditItemPaste));
  Selection_Add(camera);
  views.front = 102;
  EXPECT_FALSE(Run(kEditItemPaste));
}

// The payload is read whole before anything changes: a payload its reader
// refuses (short, oversized, damaged) pastes nothing, opens no undo step and
// says so.
TEST_F(EditRouting, ARefusedPayloadChangesNothingAndSaysSo) {
  ReaderDouble<MaterialPasteServices> material;
  material.accepts = false;
  MaterialPaste::Install(&material);
  Selected(kKindGroup);
  views.front = 1;
  Put(kMaterialType, 40);
  const int steps = undo_.steps;
  ASSERT_TRUE(Run(kEditItemPaste));
  EXPECT_EQ(material.readBytes, 40u) << "the reader saw the clipboard's bytes";
  EXPECT_TRUE(material.applied.empty());
  EXPECT_EQ(undo_.steps, steps);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].second, Label(40));
}

// The cancel key stops a paste between two elements: the ones done keep
// it, in the one undo step, and the payload is freed.
TEST_F(EditRouting, TheCancelKeyStopsAPasteOntoTheSelectionBetweenTwoElements) {
  ReaderDouble<MaterialPasteServices> material;
  MaterialPaste::Install(&material);
  Element* first = Selected(kKindGroup);
  Selected(kKindGroup);
  Selected(kKindGroup);
  views.front = 1;
  Put(kMaterialType);
  material.afterApply = [&] { ws->InjectKeyDown(FWKey::kEscape); };
  const int steps = undo_.steps;
  ASSERT_TRUE(Run(kEditItemPaste));
  ws->InjectKeyUp(FWKey::kEscape);
  EXPECT_EQ(material.applied, (std::vector<std::pair<Element*, std::int32_t>>{{first, 0}}));
  EXPECT_EQ(undo_.steps, steps + 1);
  EXPECT_EQ(material.done, 1);

  material.afterApply = nullptr;
  material.applied.clear();
  ASSERT_TRUE(Run(kEditItemPaste));
  EXPECT_EQ(material.applied.size(), 3u) << "without the key every selected taker has it";
}

// A pasted material carrying maps asks, once for the whole selection and
// before anything changes, whether they replace the maps there, join them
// or stay out; one without maps asks nothing.  The element dialog's paste
// asks the same.
TEST_F(EditRouting, APastedMaterialWithMapsAsksWhatTheyDo) {
  MaterialWithMaps material;
  MaterialPaste::Install(&material);
  Selected(kKindGroup);
  Selected(kKindGroup);
  views.front = 1;
  Put(kMaterialType);
  const struct {
    ThreeWayAnswer answer;
    MaterialMapsPaste how;
  } cases[] = {{kAnswerFirst, MaterialMapsPaste::kReplace},
               {kAnswerSecond, MaterialMapsPaste::kJoin},
               {kAnswerCancel, MaterialMapsPaste::kLeaveOut}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.answer));
    alerts.questions.clear();
    material.told.clear();
    material.applied.clear();
    alerts.answer = c.answer;
    const int steps = undo_.steps;
    ASSERT_TRUE(Run(kEditItemPaste));
    EXPECT_EQ(alerts.questions, std::vector<std::string>{AlertText(25103, 19)});
    EXPECT_EQ(material.told, std::vector<MaterialMapsPaste>{c.how});
    EXPECT_EQ(material.applied.size(), 2u) << "the surface is pasted whatever the answer";
    EXPECT_EQ(undo_.steps, steps + 1);
  }

  material.carriesMaps = false;
  alerts.questions.clear();
  material.told.clear();
  ASSERT_TRUE(Run(kEditItemPaste));
  EXPECT_TRUE(alerts.questions.empty());
  EXPECT_TRUE(material.told.empty());

  // A refused payload asks nothing either.
  material.carriesMaps = true;
  material.accepts = false;
  ASSERT_TRUE(Run(kEditItemPaste));
  EXPECT_TRUE(alerts.questions.empty());

  material.accepts = true;
  Element* shown = Added(kKindGroup);
  ClipboardSnapshot data = ClipboardData(kMaterialType);
  alerts.answer = kAnswerSecond;
  material.applied.clear();
  ASSERT_TRUE(ElementDialogEdit_PasteMaterial(data, shown));
  EXPECT_EQ(alerts.questions.size(), 1u);
  EXPECT_EQ(material.told, std::vector<MaterialMapsPaste>{MaterialMapsPaste::kJoin});
  EXPECT_EQ(material.applied, (std::vector<std::pair<Element*, std::int32_t>>{{shown, 0}}));
}

TEST_F(EditRouting, DisabledItemsShowTheirDefaultTextAndUndoItsOwn) {
  views.front = 0;
  struct Case {
    std::int16_t item;
    std::int16_t entry;
  };
  for (const Case c : {Case{kEditItemCut, 1}, Case{kEditItemCopy, 2}, Case{kEditItemPaste, 3},
                       Case{kEditItemClear, 4}, Case{kEditItemUndo, 31}}) {
    SCOPED_TRACE(c.item);
    EXPECT_FALSE(shell_test::ItemEnabled(kMenuEdit, c.item));
    EXPECT_EQ(TextOfItem(c.item), Label(c.entry));
  }
}

}  // namespace
