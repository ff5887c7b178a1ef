/*
 * Enables, names and runs the Edit menu's undo, duplicate, cut, copy, paste and clear. The last
 * four go through one ordered chain of steps: the first step that can take the action gives the
 * item its text, and the same search picks what runs. No choice is stored between updating an item
 * and running it, so each run function looks its window, dialog or paste up again. Pastes of
 * materials, maps and camera settings read the whole clipboard payload before anything changes.
 * Element dialogs join a shared list, from which the one in front is found by its window.
 */
#include "animator/shell/edit_commands.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "animator/channels/path_window_edit_services.h"
#include "animator/channels/curves/project_time.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/project_state.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_timing.h"
#include "animator/shell/scene_undo_step.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/app_services.h"
#include "animator/shell/element_clipboard.h"
#include "animator/shell/element_dialog_edit.h"
#include "animator/shell/layout_edit_services.h"
#include "animator/shell/long_operation_feedback.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/menu_state_services.h"
#include "animator/shell/preferences_commands.h"
#include "animator/shell/selection_delete.h"
#include "animator/shell/selection_duplicate.h"
#include "animator/shell/selection_paste_services.h"
#include "animator/shell/view_change_services.h"
#include "framework/application.h"
#include "framework/controls/edit_text.h"
#include "framework/event.h"
#include "framework/op_menu.h"
#include "framework/window.h"

namespace {

// The floating layers come before the document layer.
constexpr std::int32_t kFloatingLayers[] = {1, 3};
constexpr std::int32_t kDocumentLayer = 0;
constexpr std::int32_t kLayoutWindowKind = 101;
constexpr std::int32_t kPathWindowKind = 102;

// The items' texts.
constexpr std::int16_t kEditLabels = 25202;
constexpr std::int16_t kStatusList = 25107, kSelectionPasteStatus = 7;
constexpr std::int16_t kPhaseList = 25109, kUnitList = 25108, kElementUnit = 7;
constexpr std::int16_t kMapNames = 25510;
constexpr std::int16_t kQuestionList = 25103, kPastedMapsQuestion = 19;
constexpr std::int16_t kLabelCut = 1;
constexpr std::int16_t kLabelCopy = 2;
constexpr std::int16_t kLabelPaste = 3;
constexpr std::int16_t kLabelClear = 4;
constexpr std::int16_t kLabelPasteMaterial = 6;
constexpr std::int16_t kLabelPasteMaps = 8;
constexpr std::int16_t kLabelPasteText = 10;
constexpr std::int16_t kLabelPasteValues = 12;
constexpr std::int16_t kLabelPasteKeysAsText = 13;
constexpr std::int16_t kLabelPastePoints = 15;
constexpr std::int16_t kLabelCutText = 17;
constexpr std::int16_t kLabelText = 18;
constexpr std::int16_t kLabelCopyKeys = 19;
constexpr std::int16_t kLabelPasteCameraSettings = 20;
constexpr std::int16_t kLabelCopyMapSlot = 21;
constexpr std::int16_t kLabelCopyPoints = 24;
constexpr std::int16_t kLabelCutPoints = 27;
constexpr std::int16_t kLabelUndo = 31;
constexpr std::int16_t kTextDamagedPaste = 40;

constexpr Atlas::FourCC kMaterialType = Atlas::MakeFourCC("TWMA");
constexpr Atlas::FourCC kMapsType = Atlas::MakeFourCC("TWMP");
constexpr Atlas::FourCC kCameraSettingsType = Atlas::MakeFourCC("TWRS");
constexpr Atlas::FourCC kKeyPointsType = Atlas::MakeFourCC("TWKP");
constexpr Atlas::FourCC kDeformersType = Atlas::MakeFourCC("TWDR");
constexpr Atlas::FourCC kRegionsType = Atlas::MakeFourCC("TWDM");
constexpr Atlas::FourCC kLayerShadersType = Atlas::MakeFourCC("LSHD");

// Map slot groups of the element kinds that take texture maps.
constexpr std::int32_t kCameraMapGroup = 9;
constexpr std::int32_t kSurfaceMapGroup = 0;
constexpr std::int32_t kWorldMapGroup = 11;
constexpr std::int32_t kWorldIlluminationMapGroup = 18;

enum class EditAction { kCut, kCopy, kPaste, kClear };

// The item's text: an entry of the label list or a text a dialog composed.
struct Label {
  // 0 means no entry was chosen. When `text` is not empty it wins over the entry.
  std::int16_t entry = 0;
  FWDynamicString text;
};

// Null is an accepted answer here, so callers may pass a window lookup's result straight in
// without testing it first.
bool TextCan(EditAction action, FWWindow* window) {
  if (!window) return false;
  switch (action) {
    case EditAction::kCut: return FWFocusedEditTextCanCut(window);
    case EditAction::kCopy: return FWFocusedEditTextCanCopy(window);
    case EditAction::kPaste: return FWFocusedEditTextCanPaste(window);
    case EditAction::kClear: return FWFocusedEditTextCanClear(window);
  }
  return false;
}

// Expects a window for which TextCan has just said yes to the same action; unlike TextCan it does
// not test for null.
void TextDo(EditAction action, FWWindow* window) {
  switch (action) {
    case EditAction::kCut: FWFocusedEditTextCut(window); break;
    case EditAction::kCopy: FWFocusedEditTextCopy(window); break;
    case EditAction::kPaste: FWFocusedEditTextPaste(window); break;
    case EditAction::kClear: FWFocusedEditTextClear(window); break;
  }
  Element_PostChange(kChangeProject, nullptr, ChangeCode_DefaultMask(kChangeProject));
}

// A text field's label.
std::int16_t TextLabel(EditAction action) {
  switch (action) {
    case EditAction::kCut: return kLabelCutText;
    case EditAction::kCopy: return kLabelText;
    case EditAction::kPaste: return kLabelPasteText;
    case EditAction::kClear: break;
  }
  return kLabelClear;
}

// Without the view services the kind is 0, which matches neither the views (1 to 4) nor the layout
// (101) nor the path window (102), so the tests built on it all fail.
std::int32_t FrontKind() {
  ViewChangeServices* views = ViewChanges::Get();
  return views ? views->Windows_FrontKind() : 0;
}

// Compares the layout's window with the one found on the document layer, not with the front window
// of all layers, so a window on a floating layer does not decide the answer. A non-null result
// also proves that the layout services exist, which the layout functions below rely on.
FWWindow* LayoutWindowInFront() {
  LayoutEditServices* layout = LayoutEdit::Get();
  FWWindow* window = layout ? layout->LayoutEdit_Window() : nullptr;
  return window && window == FWFindWindowByLayer(kDocumentLayer) ? window : nullptr;
}

bool ViewInFront() {
  const std::int32_t front = FrontKind();
  return front >= 1 && front <= 4;
}
bool ViewOrLayoutInFront() { return LayoutWindowInFront() || ViewInFront(); }

// A document window of the program in front: a 3-D view, the layout or the
// path window.
bool DocumentWindowInFront() {
  const std::int32_t front = FrontKind();
  return ViewInFront() || front == kLayoutWindowKind || front == kPathWindowKind || LayoutWindowInFront();
}

PathWindowEditServices* PathWindowInFront() {
  PathWindowEditServices* path = PathWindowEdit::Get();
  return path && FrontKind() == kPathWindowKind ? path : nullptr;
}

// One step of a chain: whether it takes the action (and the item's text
// then), and the doing of it.
struct Target {
  // Writes to the label only when it returns true. FirstTaker passes one label down the whole
  // chain, so a step that refuses after writing would leave its text to a later step or to the
  // default.
  bool (*can)(EditAction, Label&);
  // Called only after `can` returned true for the same action. It gets nothing from `can`, so it
  // must find its target by the same tests.
  void (*run)(EditAction);
};

// Tries layer 1 before layer 3 and skips a window whose field can't do this particular action. Cut
// and paste may therefore go to different windows at the same moment.
FWWindow* FloatingTextWindow(EditAction action) {
  for (std::int32_t layer : kFloatingLayers)
    if (FWWindow* window = FWFindWindowByLayer(layer); TextCan(action, window)) return window;
  return nullptr;
}

bool FloatingCan(EditAction action, Label& label) {
  if (!FloatingTextWindow(action)) return false;
  label.entry = TextLabel(action);
  return true;
}
void FloatingRun(EditAction action) { TextDo(action, FloatingTextWindow(action)); }

// The layout window's in-place field while the user types in it.
bool LayoutTextCan(EditAction action, FWWindow* window) {
  // The services are used without a null test because callers pass LayoutWindowInFront's result,
  // which is null when there are none.
  return window && LayoutEdit::Get()->LayoutEdit_TextInUse() && TextCan(action, window);
}

// The layout window in front: its text field being typed in, else its
// selected values (copied as keys, pasted from the layout's own values or
// from text).
bool LayoutCan(EditAction action, Label& label) {
  FWWindow* window = LayoutWindowInFront();
  if (!window) return false;
  if (LayoutTextCan(action, window)) {
    label.entry = TextLabel(action);
    return true;
  }
  // Past this point only copy and paste can succeed. Clear is refused for selected values, so with
  // the layout in front it can go on to SceneCan, which deletes the selected elements.
  if (!LayoutEdit::Get()->LayoutEdit_CanCopyValues()) return false;
  if (action == EditAction::kCopy) {
    label.entry = kLabelCopyKeys;
    return true;
  }
  if (action != EditAction::kPaste) return false;
  // The value table is asked for before plain text: a clipboard holding both is offered as values,
  // and text counts only when no table is there. LayoutRun makes the same LayoutEdit_PasteValues
  // call for either.
  if (ClipboardHasType(kValueTableClipType)) {
    label.entry = kLabelPasteValues;
    return true;
  }
  if (ClipboardHasType(kClipboardTextType)) {
    label.entry = kLabelPasteKeysAsText;
    return true;
  }
  return false;
}
void LayoutRun(EditAction action) {
  FWWindow* window = LayoutWindowInFront();
  // The typed-in field has to be tested first, as in LayoutCan; otherwise a paste meant for the
  // text being typed would go to the selected values.
  if (LayoutTextCan(action, window)) {
    TextDo(action, window);
  } else if (action == EditAction::kPaste) {
    // Past this branch only copy is left, because LayoutCan refuses cut and clear outside the text
    // field. The project change is then posted only if LayoutEdit_CopyValues reports success.
    LayoutEdit::Get()->LayoutEdit_PasteValues();
  } else if (LayoutEdit::Get()->LayoutEdit_CopyValues()) {
    Element_PostChange(kChangeProject, nullptr, ChangeCode_DefaultMask(kChangeProject));
  }
}

PathEditMode PathModeOf(EditAction action) {
  switch (action) {
    case EditAction::kCut: return PathEditMode::kCut;
    case EditAction::kCopy: return PathEditMode::kCopy;
    case EditAction::kPaste: return PathEditMode::kPaste;
    case EditAction::kClear: break;
  }
  return PathEditMode::kDelete;
}

// The path window in front with points the action takes; a paste needs its
// key points on the clipboard.
bool PathCan(EditAction action, Label& label) {
  PathWindowEditServices* path = PathWindowInFront();
  if (!path || !Project_State().open) return false;
  if (action == EditAction::kPaste && !ClipboardHasType(kKeyPointsType)) return false;
  if (!path->PathEdit_Can(PathModeOf(action))) return false;
  switch (action) {
    case EditAction::kCut: label.entry = kLabelCutPoints; break;
    case EditAction::kCopy: label.entry = kLabelCopyPoints; break;
    case EditAction::kPaste: label.entry = kLabelPastePoints; break;
    case EditAction::kClear: label.entry = path->PathEdit_DeleteLabel(); break;
  }
  return true;
}
void PathRun(EditAction action) {
  PathWindowEditServices* path = PathWindowInFront();
  // Copying leaves the points alone, so it returns before an undo step is made; a step here would
  // give the user an undo that changes nothing.
  if (action == EditAction::kCopy) {
    path->PathEdit_Run(PathEditMode::kCopy);
    Element_PostChange(kChangeProject, nullptr, ChangeCode_DefaultMask(kChangeProject));
    return;
  }
  // The points change: one undo step.
  SceneUndoStep step;
  path->PathEdit_Run(PathModeOf(action));
}

// A 3-D view or the layout window in front with elements selected: Clear
// deletes them.  A 3-D view in front: Copy puts the selected elements on
// the clipboard, Cut also deletes them, Paste adds the clipboard's.
bool SceneCan(EditAction action, Label& label) {
  if (!Project_State().open) return false;
  bool can = false;
  switch (action) {
    // Clear is the one action here that also works from the layout window; cut, copy and paste
    // need a 3-D view. Clear asks only for a selection, while cut and copy depend on
    // ElementClipboard_CanCopy.
    case EditAction::kClear: can = Selection_Count() > 0 && ViewOrLayoutInFront(); break;
    case EditAction::kCut:
    case EditAction::kCopy: can = ViewInFront() && ElementClipboard_CanCopy(); break;
    case EditAction::kPaste: can = ViewInFront() && ElementClipboard_CanPaste(); break;
  }
  if (!can) return false;
  switch (action) {
    case EditAction::kCut: label.entry = kLabelCut; break;
    case EditAction::kCopy: label.entry = kLabelCopy; break;
    case EditAction::kPaste: label.entry = kLabelPaste; break;
    case EditAction::kClear: label.entry = kLabelClear; break;
  }
  return true;
}
void SceneRun(EditAction action) {
  switch (action) {
    case EditAction::kClear: SelectionDelete_Run(); return;
    case EditAction::kCopy: ElementClipboard_Copy(); return;
    case EditAction::kCut: ElementClipboard_Cut(); return;
    case EditAction::kPaste: ElementClipboard_Paste(); return;
  }
}

// One selected element that can be duplicated is enough to enable the item, even if others in the
// selection can't be.
bool DuplicateAvailable() {
  if (!Project_State().open || !ViewOrLayoutInFront()) return false;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (SelectionDuplicate_Copies(n->element)) return true;
  return false;
}

bool DialogInFrontIs(std::initializer_list<std::int32_t> kinds) {
  ElementDialogEdit* dialog = ElementDialogEdit_Front();
  return dialog && std::find(kinds.begin(), kinds.end(), dialog->DialogEdit_Kind()) != kinds.end();
}

// The map slot group a texture-map paste fills on the element; -1 for a
// kind that takes none.
std::int32_t MapGroupOf(const Element* element) {
  switch (element->kind) {
    case kKindCamera: return kCameraMapGroup;
    case kKindGroup:
    case kKindMaterial: return kSurfaceMapGroup;
    // A world element has two map groups, and the dialog in front picks one: 18 while the
    // illumination dialog is there, 11 otherwise. The same clipboard can thus fill different slots
    // on the same element.
    case kKindWorld: return DialogInFrontIs({kDialogEditIllumination}) ? kWorldIlluminationMapGroup : kWorldMapGroup;
    default: return -1;
  }
}

// Data pasted onto the selected elements: the type, its reader and the
// kinds that take it.
struct SelectionPaste {
  Atlas::FourCC type;
  std::int16_t label;
  // A function and not a pointer, so the service slot is read at each use and the table does not
  // depend on the services being installed when it is built.
  SelectionPasteServices* (*reader)();
  bool (*takes)(const Element*);
  std::int16_t phase;  // the progress phase's title in 25109
};

bool TakesMaterial(const Element* e) { return e->kind == kKindGroup || e->kind == kKindMaterial; }
bool TakesMaps(const Element* e) { return MapGroupOf(e) >= 0; }
bool TakesCameraSettings(const Element* e) { return e->kind == kKindCamera; }

// The order is the priority when the clipboard holds several types. With both material and maps on
// it, a selected group gets the material. If only a camera is selected, TakesMaterial fails for it
// and the maps entry is chosen, with map group 9.
const SelectionPaste kSelectionPastes[] = {
    {kMaterialType, kLabelPasteMaterial, []() -> SelectionPasteServices* { return MaterialPaste::Get(); }, TakesMaterial,
     7},
    {kMapsType, kLabelPasteMaps, []() -> SelectionPasteServices* { return TextureMapPaste::Get(); }, TakesMaps, 8},
    {kCameraSettingsType, kLabelPasteCameraSettings,
     []() -> SelectionPasteServices* { return CameraSettingsPaste::Get(); }, TakesCameraSettings, 9},
};

bool SelectionTakes(const SelectionPaste& paste) {
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (paste.takes(n->element)) return true;
  return false;
}

// The selection paste the clipboard and the selection allow now.
const SelectionPaste* SelectionPasteNow() {
  // DocumentWindowInFront also accepts the path window, so that kind is ruled out separately. What
  // remains is a 3-D view or the layout.
  if (!Project_State().open || !DocumentWindowInFront() || FrontKind() == kPathWindowKind) return nullptr;
  for (const SelectionPaste& paste : kSelectionPastes)
    if (ClipboardHasType(paste.type) && paste.reader() && SelectionTakes(paste)) return &paste;
  return nullptr;
}

void DamagedPasteAlert() {
  FWDynamicString text;
  text.SetFromStringList(kEditLabels, kTextDamagedPaste);
  ShowAlert(kAlertNote, text);
}

// A material that carries maps asks whether they replace the maps there,
// join them or stay out; where no one can be asked they replace them.
void AskWhatPastedMapsDo(MaterialPasteServices* reader) {
  if (!reader->MaterialPaste_CarriesMaps()) return;
  MaterialMapsPaste how = MaterialMapsPaste::kReplace;
  if (UserFeedbackServices* ask = UserFeedback::Get()) {
    FWDynamicString question;
    question.SetFromStringList(kQuestionList, kPastedMapsQuestion);
    switch (ask->AskThreeWay(question)) {
      case kAnswerFirst: how = MaterialMapsPaste::kReplace; break;
      case kAnswerSecond: how = MaterialMapsPaste::kJoin; break;
      // Cancelling the question does not cancel the paste: the material still goes on, only
      // without its maps.
      case kAnswerCancel: how = MaterialMapsPaste::kLeaveOut; break;
    }
  }
  reader->MaterialPaste_TakeMaps(how);
}

// Reads the whole payload first: a short or damaged one changes nothing
// and is said.  Then `use` runs while the reader holds what it read.
template <typename Use>
bool ReadWhole(SelectionPasteServices* reader, const ClipboardSnapshot& data, Use use) {
  // A failed read returns before `done` exists, so SelectionPaste_Done is called only for a reader
  // whose read succeeded.
  if (!reader->SelectionPaste_Read(data)) {
    DamagedPasteAlert();
    return false;
  }
  // A destructor makes the call so that the reader is also released when `use` throws. It runs
  // after `use` has returned, so what was read stays available for the whole of `use`, including
  // the end of any undo step made inside it.
  struct Done {
    SelectionPasteServices* reader;
    ~Done() { reader->SelectionPaste_Done(); }
  } done{reader};
  return use();
}

// The whole read, then in one undo step what was read handed to `apply`.
template <typename Apply>
bool ReadAndApply(SelectionPasteServices* reader, const ClipboardSnapshot& data, Apply apply) {
  // The result is true once `apply` has returned. It says that the payload was read and handed
  // over, not that each target was reached: a selection paste stopped by the cancel key also gives
  // true.
  return ReadWhole(reader, data, [&] {
    // Every reader comes through here, so the pointer is compared to find the material one; map
    // and camera settings pastes never ask. The question comes before the undo step is made, so no
    // step stands open while the user decides.
    if (MaterialPasteServices* material = MaterialPaste::Get(); material && reader == material)
      AskWhatPastedMapsDo(material);
    SceneUndoStep step;
    apply();
    return true;
  });
}

FWDynamicString ListText(std::int16_t list, std::int16_t item) {
  FWDynamicString text;
  text.SetFromStringList(list, item);
  return text;
}

// Element after element with progress; the cancel key stops between two,
// and the elements done so far keep the paste in the one undo step.
void RunSelectionPaste(const SelectionPaste& paste) {
  SelectionPasteServices* reader = paste.reader();
  std::vector<Element*> targets = SelectedElements();
  // Elements of other kinds are dropped before the progress starts, so the total counts only real
  // work: with five selected and three that take the paste, the phase runs to 3.
  std::erase_if(targets, [&](const Element* e) { return !paste.takes(e); });
  ReadAndApply(reader, ClipboardData(paste.type), [&] {
    BusyCursorScope cursor(30);
    StatusScope status(ListText(kStatusList, kSelectionPasteStatus), 30);
    User_PushProgressPhase(ListText(kPhaseList, paste.phase), ListText(kUnitList, kElementUnit), 1,
                           std::int32_t(targets.size()), 30);
    // Declared right after the push so that the pop matches it on every way out of the lambda,
    // exceptions included.
    struct Phase {
      ~Phase() { User_PopProgressPhase(); }
    } phase;
    // The cancel is caught inside `apply`, so it doesn't pass through ReadAndApply as an
    // exception, and the elements already done stay in the step like those of a finished paste.
    try {
      std::int32_t n = 0;
      for (Element* e : targets) {
        // Asked before the element is touched, so a cancel noticed here leaves this one wholly
        // unchanged.
        User_CheckCancel();
        Progress_Set(++n);
        cursor.Animate();
        // The group is worked out per element, since a maps paste may cover several kinds: a
        // camera gets group 9 and a material group 0 in the same run.
        reader->SelectionPaste_Apply(e, MapGroupOf(e));
        if (paste.type == kCameraSettingsType) {
          Element_SetChannelTiming(e, gProjectTime.timeMode);
          Element_PostChange(kChangeRefreshDialog, ChangeNumber(400));
        }
      }
    } catch (const User_KeyCancelX&) {
    }
  });
}

// The document-window pastes of the Paste update's second step.
bool DocumentPasteCan(EditAction action, Label& label) {
  if (action != EditAction::kPaste || !DocumentWindowInFront()) return false;
  // Asked after SceneCan in the chain, so in a 3-D view elements that can be pasted win over a
  // material, maps or camera settings.
  if (const SelectionPaste* paste = SelectionPasteNow()) {
    label.entry = paste->label;
    return true;
  }
  // Colours ('TWCO') and frames ('TWFR') have no taker yet: not offered.
  return false;
}
void DocumentPasteRun(EditAction) {
  if (const SelectionPaste* paste = SelectionPasteNow()) RunSelectionPaste(*paste);
}

// The element dialog in front.  Its text field takes cut and clear unless
// one of the dialog's own items is current; copy goes to what the dialog
// would copy; paste by the clipboard's type and the dialog kind.
struct DialogPaste {
  Atlas::FourCC type;
  // The search runs over all six places, unused zeros included, so a dialog's kind must not be 0
  // or it would match every shorter row.
  std::int32_t kinds[6];  // 0 past the last
  std::int16_t label;  // 0: the dialog names it
};
const DialogPaste kDialogPastes[] = {
    {kMaterialType, {kDialogEditMaterial, kDialogEditMaterialSheet}, kLabelPasteMaterial},
    {kMapsType,
     {kDialogEditCamera, kDialogEditLight, kDialogEditWorld, kDialogEditMaterialSheet, kDialogEditIllumination,
      kDialogEditImageLighting},
     kLabelPasteMaps},
    {kDeformersType, {kDialogEditDeformation}, 0},
    {kRegionsType, {kDialogEditDeformation}, 0},
    {kLayerShadersType, {kDialogEditRender}, 0},
};

// `named` receives the text only when the dialog composes it, and may be null when just the entry
// is wanted, as in DialogRun.
const DialogPaste* DialogPasteNow(ElementDialogEdit* dialog, FWDynamicString* named) {
  for (const DialogPaste& paste : kDialogPastes) {
    if (!ClipboardHasType(paste.type)) continue;
    if (std::find(std::begin(paste.kinds), std::end(paste.kinds), dialog->DialogEdit_Kind()) == std::end(paste.kinds))
      continue;
    if (paste.label) return &paste;
    FWDynamicString text;
    // A dialog can turn the type down here, and the search then goes on. In the deformation dialog
    // with both deformers and regions on the clipboard, the deformers are asked about first and
    // the regions only if that is refused.
    if (dialog->DialogEdit_PasteLabel(paste.type, text)) {
      if (named) *named = text;
      return &paste;
    }
  }
  return nullptr;
}

bool DialogCan(EditAction action, Label& label) {
  ElementDialogEdit* dialog = ElementDialogEdit_Front();
  if (!dialog) return false;
  FWWindow* window = dialog->DialogEdit_Window();
  switch (action) {
    case EditAction::kCut:
    case EditAction::kClear:
      // With one of the dialog's own items current, cut and clear must not reach into the text
      // field. The chain continues after this refusal, so LastTextWindow repeats the test through
      // HeldByDialogItem.
      if (dialog->DialogEdit_CurrentItem() != 0 || !TextCan(action, window)) return false;
      label.entry = action == EditAction::kCut ? kLabelCut : kLabelClear;
      return true;
    case EditAction::kCopy: {
      FWDynamicString text;
      switch (dialog->DialogEdit_CopyChoice(text)) {
        case ElementDialogEdit::CopyChoice::kCopies:
          label.text = text;
          // The dialog may copy without naming what it copies; the plain copy entry then stands in
          // for the empty text.
          if (!text.Length()) label.entry = kLabelCopy;
          return true;
        // The dialog has no preference of its own, so its text field decides. With kNothingToCopy
        // this step refuses without asking the field.
        case ElementDialogEdit::CopyChoice::kNoChoice:
          if (!TextCan(action, window)) return false;
          label.entry = kLabelText;
          return true;
        case ElementDialogEdit::CopyChoice::kNothingToCopy: return false;
      }
      return false;
    }
    case EditAction::kPaste: {
      FWDynamicString named;
      // The dialog's own data types come before text, so a clipboard holding both a fitting type
      // and text is pasted as the type.
      if (const DialogPaste* paste = DialogPasteNow(dialog, &named)) {
        label.entry = paste->label;
        label.text = named;
        return true;
      }
      if (ClipboardHasType(kClipboardTextType) && TextCan(action, window)) {
        label.entry = kLabelPasteText;
        return true;
      }
      return false;
    }
  }
  return false;
}
void DialogRun(EditAction action) {
  ElementDialogEdit* dialog = ElementDialogEdit_Front();
  FWDynamicString ignored;
  // The choice is asked again, because DialogCan also accepts a copy from the text field. Any
  // answer but kCopies falls through to TextDo at the end.
  if (action == EditAction::kCopy &&
      dialog->DialogEdit_CopyChoice(ignored) == ElementDialogEdit::CopyChoice::kCopies) {
    dialog->DialogEdit_Copy();
    Element_PostChange(kChangeProject, nullptr, ChangeCode_DefaultMask(kChangeProject));
    return;
  }
  if (action == EditAction::kPaste) {
    // Returns without TextDo when a typed paste fits; otherwise DialogCan accepted the clipboard's
    // text, and the field takes it below.
    if (const DialogPaste* paste = DialogPasteNow(dialog, nullptr)) {
      dialog->DialogEdit_Paste(ClipboardData(paste->type));
      return;
    }
  }
  TextDo(action, dialog->DialogEdit_Window());
}

// An element dialog's window while one of its own items is current: its
// text field takes no cut or clear there either.
bool HeldByDialogItem(EditAction action, FWWindow* window) {
  // Copy and paste are never held back, only the two actions that would remove text from the
  // field.
  if (action != EditAction::kCut && action != EditAction::kClear) return false;
  ElementDialogEdit* dialog = ElementDialogEdit_Front();
  return dialog && dialog->DialogEdit_Window() == window && dialog->DialogEdit_CurrentItem() != 0;
}

FWWindow* LastTextWindow(EditAction action) {
  // The document layer's window is tried before the front window. Either may be null, which
  // TextCan refuses.
  for (FWWindow* window : {FWFindWindowByLayer(kDocumentLayer), FWGetFrontWindow()})
    if (TextCan(action, window) && !HeldByDialogItem(action, window)) return window;
  return nullptr;
}
bool LastCan(EditAction action, Label& label) {
  if (!LastTextWindow(action)) return false;
  label.entry = TextLabel(action);
  return true;
}
void LastRun(EditAction action) { TextDo(action, LastTextWindow(action)); }

// An image display in front: Copy puts its picture on the clipboard.
FWWindow* DisplayInFront() {
  MenuStateServices* state = MenuState::Get();
  if (!state || !state->ImageDisplay_InFront()) return nullptr;
  FWWindow* front = FWFindWindowByLayer(0);
  return front ? front : FWGetFrontWindow();
}
bool DisplayCan(EditAction action, Label& label) {
  // For the other three actions the display is taken as null, so this step refuses them and the
  // chain goes on.
  FWWindow* display = action == EditAction::kCopy ? DisplayInFront() : nullptr;
  if (!display || !display->CanCopy()) return false;
  label.entry = kLabelCopy;
  return true;
}
void DisplayRun(EditAction) {
  if (FWWindow* display = DisplayInFront()) display->DoCopy();
}

// The order settles who wins when several could take the action. The layout's and path window's
// own data come before the scene, so a copy of selected points isn't taken as a copy of elements.
// The general text field search is last, as a fallback. Moving an entry changes both what an item
// says and what it does.
constexpr Target kChain[] = {{DisplayCan, DisplayRun},         {FloatingCan, FloatingRun},       {LayoutCan, LayoutRun}, {PathCan, PathRun},
                             {SceneCan, SceneRun},             {DocumentPasteCan, DocumentPasteRun},
                             {DialogCan, DialogRun},           {LastCan, LastRun}};

const Target* FirstTaker(EditAction action, Label& label) {
  for (const Target& target : kChain)
    if (target.can(action, label)) return &target;
  return nullptr;
}

// Names an item that nothing takes. Without it a disabled item would keep the wording of an
// earlier update, such as the one for cutting points.
std::int16_t DefaultLabel(EditAction action) {
  switch (action) {
    case EditAction::kCut: return kLabelCut;
    case EditAction::kCopy: return kLabelCopy;
    case EditAction::kPaste: return kLabelPaste;
    case EditAction::kClear: return kLabelClear;
  }
  return kLabelCut;
}

// On false `*action` stays unset, so callers must return before using it.
bool ActionOf(std::int16_t item, EditAction* action) {
  switch (item) {
    case kEditItemCut: *action = EditAction::kCut; return true;
    case kEditItemCopy: *action = EditAction::kCopy; return true;
    case kEditItemPaste: *action = EditAction::kPaste; return true;
    case kEditItemClear: *action = EditAction::kClear; return true;
    default: return false;
  }
}

// Non-null only while the user types in the layout's field with that window in front; undo then
// belongs to the text and not to the scene.
LayoutEditServices* LayoutTextUndo() {
  LayoutEditServices* layout = LayoutEdit::Get();
  return layout && LayoutWindowInFront() && layout->LayoutEdit_TextInUse() ? layout : nullptr;
}

bool UndoAvailable() { return Project_State().open && (LayoutTextUndo() || Undo_IsAvailable()); }

void UndoCommand() {
  if (!Project_State().open) return;
  // Tested in the same order as in UndoAvailable: while the field is in use, the typing is undone
  // and the scene's undo ring stays untouched.
  if (LayoutEditServices* layout = LayoutTextUndo())
    layout->LayoutEdit_TextUndo();
  else if (Undo_IsAvailable())
    UndoSceneStep();
}

// Only the low 16 bits name the item: a command of 0x00030005 gives 5.
std::int16_t ItemOf(const FWUserOp* item) { return std::int16_t(item->command & 0xFFFF); }

// A list without the entry leaves the menu's own text.
void SetLabel(FWUserOp* item, const Label& label) {
  FWDynamicString text;
  if (label.text.Length())
    text = label.text;
  else
    text.SetFromStringList(kEditLabels, label.entry);
  if (!text.Length()) return;
  item->SetText(text);
  // Set only when a text was really put in; the early return above leaves the flag as it was.
  item->flags |= kOpTextChanged;
}

std::vector<ElementDialogEdit*>& InstalledDialogs() {
  // A static inside the function is built at its first use, so a dialog can install itself at any
  // time, even during start-up. The list holds plain pointers and owns none of them.
  static std::vector<ElementDialogEdit*> dialogs;
  return dialogs;
}

}  // namespace

FWDynamicString ElementDialogEdit_MapsLabel(std::int16_t slotName) {
  FWDynamicString label, slot;
  label.SetFromStringList(kEditLabels, kLabelCopyMapSlot);
  slot.SetFromStringList(kMapNames, slotName);
  label.SubstituteParam(slot, 0);
  return label;
}

// The caller names the slot group, since a dialog knows which maps it shows. False means no
// reader, no element or a damaged payload, and nothing was applied.
bool ElementDialogEdit_PasteMaps(const ClipboardSnapshot& data, Element* element, std::int32_t slotGroup) {
  SelectionPasteServices* reader = TextureMapPaste::Get();
  if (!reader || !element) return false;
  return ReadAndApply(reader, data, [&] { reader->SelectionPaste_Apply(element, slotGroup); });
}

bool ElementDialogEdit_PasteMapsWith(const ClipboardSnapshot& data,
                                     const std::function<bool(Atlas::ObjectNode*, Channel*)>& apply) {
  TextureMapPasteServices* reader = TextureMapPaste::Get();
  if (!reader) return false;
  // Goes through ReadWhole and not ReadAndApply, so no undo step is made here; one that is wanted
  // has to come from `apply`. `apply` runs while the reader still holds its data, and when it
  // returns false the user gets the same alert as for a damaged payload.
  return ReadWhole(reader, data, [&] {
    Atlas::ObjectNode* maps = nullptr;
    Channel* channels = nullptr;
    if (!reader->TextureMapPaste_ReadMaps(maps, channels)) return false;
    if (apply(maps, channels)) return true;
    DamagedPasteAlert();
    return false;
  });
}

bool ElementDialogEdit_PasteMaterial(const ClipboardSnapshot& data, Element* element) {
  SelectionPasteServices* reader = MaterialPaste::Get();
  if (!reader || !element) return false;
  return ReadAndApply(reader, data, [&] { reader->SelectionPaste_Apply(element, kSurfaceMapGroup); });
}

ElementDialogEdit::CopyChoice MapListDialogEdit::DialogEdit_CopyChoice(FWDynamicString& label) {
  const std::int16_t slot = hooks_.focusedSlot();
  // Slot 0 means no map slot has the focus. Answering kNoChoice lets DialogCan offer the text
  // field's copy, whereas a focused slot without maps refuses.
  if (!slot) return CopyChoice::kNoChoice;
  if (!hooks_.focusedHasMaps()) return CopyChoice::kNothingToCopy;
  label = ElementDialogEdit_MapsLabel(slot);
  return CopyChoice::kCopies;
}

void MapListDialogEdit::DialogEdit_Paste(const ClipboardSnapshot& data) {
  // The list is filled again only after a successful paste; a failed one leaves the element, and
  // so the list, as it was.
  if (ElementDialogEdit_PasteMaps(data, hooks_.element(), hooks_.pasteGroup())) hooks_.refill();
}

void ElementDialogEdit_Install(ElementDialogEdit* dialog) {
  auto& dialogs = InstalledDialogs();
  // Null and repeated installs are ignored, so a dialog stands in the list once however often it
  // is installed.
  if (dialog && std::find(dialogs.begin(), dialogs.end(), dialog) == dialogs.end()) dialogs.push_back(dialog);
}

// Has to be called before a dialog is destroyed, because ElementDialogEdit_Front calls into every
// installed pointer it passes. Removing one that isn't installed does nothing.
void ElementDialogEdit_Remove(ElementDialogEdit* dialog) { std::erase(InstalledDialogs(), dialog); }

ElementDialogEdit* ElementDialogEdit_Front() {
  FWWindow* front = FWGetFrontWindow();
  FWWindow* document = FWFindWindowByLayer(kDocumentLayer);
  for (ElementDialogEdit* dialog : InstalledDialogs()) {
    FWWindow* window = dialog->DialogEdit_Window();
    // The null test matters: a dialog without an open window would otherwise count as in front
    // whenever one of the two lookups also gave null. If two dialogs match, the one installed
    // first is returned.
    if (window && (window == front || window == document)) return dialog;
  }
  return nullptr;
}

bool EditCommands_Update(FWUserOp* item) {
  const std::int16_t n = ItemOf(item);
  if (n == kEditItemUndo) {
    Label label;
    label.entry = kLabelUndo;
    SetLabel(item, label);
    App_EnableMenuItem(item, UndoAvailable());
    return true;
  }
  if (n == kEditItemDuplicate) {
    App_EnableMenuItem(item, DuplicateAvailable());
    return true;
  }
  EditAction action;
  // False tells the caller that the item is none of the six handled here; its text and state are
  // then untouched.
  if (!ActionOf(n, &action)) return false;
  Label label;
  const bool taken = FirstTaker(action, label) != nullptr;
  // Steps that refuse leave the label empty, so an action nobody takes gets its plain name here.
  if (!taken && !label.entry) label.entry = DefaultLabel(action);
  SetLabel(item, label);
  App_EnableMenuItem(item, taken);
  return true;
}

bool EditCommands_Run(std::int16_t item) {
  if (item == kEditItemUndo) {
    // Asked again: the command may come from an item updated before the
    // project closed or its last step was undone.
    UndoCommand();
    return true;
  }
  if (item == kEditItemDuplicate) {
    if (DuplicateAvailable()) SelectionDuplicate_Run();
    return true;
  }
  EditAction action;
  if (!ActionOf(item, &action)) return false;
  Label label;
  // The chain is searched again instead of trusting the last update, so what runs fits the
  // windows, selection and clipboard of this moment. If nothing takes the action any more, the
  // command does nothing but still counts as handled.
  if (const Target* target = FirstTaker(action, label)) target->run(action);
  return true;
}

// Does not test whether a step is available; UndoCommand does that before calling.
void UndoSceneStep() {
  Undo_PerformStep();
  // Comes after the step, so that the layout shows the value the undo brought back and not the one
  // before it.
  if (LayoutEditServices* layout = LayoutEdit::Get()) layout->LayoutEdit_ShowCurrentValue();
}
