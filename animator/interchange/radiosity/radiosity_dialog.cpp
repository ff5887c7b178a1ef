/*
 * Shows the radiosity record in a window and turns control events into edits of it. Values flow
 * out through Apply, which fills the controls from the record, and back through DoControl for
 * buttons, check boxes, popups and lists, and through HandleControl for typed fields. UpdateState
 * covers just the status line, the folder path and the controls that are switched on or off, and
 * idle time repeats it. A list row's id is the index of its entry in the record, so the lists must
 * be refilled whenever entries are added or removed.
 */
#include "animator/interchange/radiosity/radiosity_dialog.h"

#include <new>

#include "animator/dialogs/element_kind_icons.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/project_state.h"
#include "animator/handoff/scene_render_commands.h"
#include "animator/interchange/radiosity/radiosity_edits.h"
#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/interchange/radiosity/radiosity_reader.h"
#include "animator/interchange/radiosity/radiosity_texts.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection.h"
#include "animator/shell/dialog_helpers.h"
#include "base/files/fs_actions.h"
#include "base/object_list.h"
#include "base/ticks.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/static_text.h"
#include "framework/file_dialog_services.h"
#include "framework/file_dialogs.h"
#include "framework/draw/disk_image.h"
#include "framework/icon_cache.h"
#include "framework/view.h"

namespace {

// Item ids by which controls are looked up and events are told apart, so they must agree with the
// dialog's layout.
enum : std::int32_t {
  kSolve = 3, kInterval = 7, kReloadMode = 8, kTakeOver = 9, kDeleteFiles = 10, kStatus = 12, kEnabled = 13,
  kResultName = 15, kChooseFolder = 16, kFolderPath = 17, kChooseSolution = 18, kClearFolder = 19, kLightsSolved = 20, kDefaults = 22, kMethod = 23, kTimeLimit = 25,
  kIterations = 26, kOffset = 28, kOpacity = 29, kVisibility = 31, kVisibilityError = 32, kBestLevels = 34,
  kQuadLevel = 35, kPatches = 36, kElements = 37, kError = 39, kAreaError = 40, kFormFactorError = 41,
  kAddLights = 43, kRemoveLights = 44, kAddGroups = 48, kRemoveGroups = 49, kLoad = 50, kLightList = 1045,
  kObjectList = 1047,
};
// Sign rules of the number fields: a negative entry becomes 0.
constexpr std::int32_t kRuleWhole = 1, kRuleReal = 3;
// In characters; a longer title text is cut, not refused.
constexpr std::int32_t kTitleMaximum = 30;
constexpr std::uint32_t kRefreshTicks = 60;

// The single instance, owned here. It is null before creation, after closing and when construction
// failed, so the functions at the end of the file test it first.
DFWDialogRadiosity* theDialog = nullptr;

// The live record, not a copy. Edits of single settings are made on a copy and stored through
// RadiosityStoreEdit, which saves the old state for undo first.
RadiositySettings& Settings() { return GetRadiositySettings(); }

void SetReal(FWWindow* w, std::int32_t id, double v) { FWSetEditTextFloatDigits(w, id, v, 6, nullptr); }

// Keeps the order of the selection and passes over nodes that hold no element.
std::vector<Element*> SelectedElements() {
  std::vector<Element*> out;
  for (auto* node = Selection_Head(); node; node = static_cast<SelectionNode*>(Atlas::ObjectNodeNext(node)))
    if (node->element) out.push_back(node->element);
  return out;
}

// The rows of a list, once each.
std::vector<ListBoxItem*> Rows(ListBox& box) {
  std::vector<ListBoxItem*> rows;
  ListTraversal<ListBoxItem> t(&box.Items());
  // The comparison with the first row ends the walk if the traversal comes round to the start
  // again; on a ring of items the loop would otherwise not end.
  for (ListBoxItem* item = t.First(); item && (rows.empty() || item != rows.front()); item = t.Next())
    rows.push_back(item);
  return rows;
}

// The kind's cached icon: light, lighting stage, group or skinned group.
ImageBuffer* RowIcon(const Element* e) { return FindCachedIcon(ElementKindIconId(e)); }

FWDynamicString NameOf(const Element* e) {
  FWDynamicString name;
  Element_GetName(e, name);
  return name;
}

}  // namespace

// Throws when the layout cannot be built, which RadiosityDialogCreate catches.
DFWDialogRadiosity::DFWDialogRadiosity() : TWDialog(kRadiosityDialogId, 0) {
  if (!CreateFromLayout()) throw std::bad_alloc();
  FWDynamicString title = RadiosityText(kRadiosityDialogList, 1);
  if (title.Length() > kTitleMaximum) title.SetLength(kTitleMaximum);
  SetTitle(title, true);
  nextRefresh_ = FWTickCount() + kRefreshTicks;
  SaveBounds();
}

void DFWDialogRadiosity::DoIdle() {
  TWDialog::DoIdle();
  const std::uint32_t now = FWTickCount();
  // The signed difference keeps the test right when the tick counter wraps. With nextRefresh_ at
  // 0x10 and now at 0xFFFFFFF0 it is -32, so the wait goes on, where a plain comparison would take
  // the time as already reached.
  if (!IsVisible() || std::int32_t(now - nextRefresh_) < 0) return;
  // Taken before UpdateState overwrites status_, so that the whole window is redrawn only when the
  // text has really changed.
  const std::string before = status_;
  UpdateState();
  if (status_ != before) InvalidateRect(nullptr);
  nextRefresh_ = now + kRefreshTicks;
}

// Entries without an element get no row, so ids can have gaps: with entry 1 of three empty, the
// rows carry ids 0 and 2. Code that reads rows back must therefore go by id, not by position in
// the list.
void DFWDialogRadiosity::FillLists() {
  const RadiositySettings& r = Settings();
  if (auto* lights = FWFindControl<ListBox>(this, kLightList)) {
    lights->RemoveAllItems();
    for (std::size_t i = 0; i < r.lights.size(); ++i) {
      if (!r.lights[i].element) continue;
      ListBoxItem* row = lights->AddItem(NameOf(r.lights[i].element), std::int32_t(i), RowIcon(r.lights[i].element));
      row->SetChecked(r.lights[i].exported);
    }
  }
  if (auto* objects = FWFindControl<ListBox>(this, kObjectList)) {
    objects->RemoveAllItems();
    for (std::size_t i = 0; i < r.objects.size(); ++i) {
      if (!r.objects[i].element) continue;
      ListBoxItem* row = objects->AddItem(NameOf(r.objects[i].element), std::int32_t(i), RowIcon(r.objects[i].element));
      // An object row holds two separate states, the check for being exported and the mark for
      // keeping its own geometry. CopyChecks reads both back.
      row->SetChecked(r.objects[i].exported);
      row->SetMarked(r.objects[i].keepOwnGeometry);
    }
  }
}

void DFWDialogRadiosity::Apply() {
  RadiositySettings copy;
  GetRadiositySettingsCopy(copy);
  // The project's place is brought up to date before anything is shown. It is stored directly
  // instead of through RadiosityStoreEdit, so merely filling the dialog does not go through the
  // undoable edit path.
  copy.projectPlace = Project_State().locator;
  SetRadiositySettings(copy);
  const RadiositySettings& r = Settings();
  FWSetEditTextString(this, kResultName, r.resultName, nullptr);
  FWSetCheckBoxValue(this, kEnabled, r.enabled != 0, nullptr);
  FWSetCheckBoxValue(this, kLightsSolved, r.lightsSolved != 0, nullptr);
  FWSetRadioButtonSetValue(this, kReloadMode, r.reloadMode, nullptr);
  SetReal(this, kInterval, r.reloadInterval);
  const RadiositySolutionOptions& o = r.options;
  FWSetPopupValue(this, kMethod, o.method, nullptr);
  FWSetEditTextLong(this, kTimeLimit, o.timeLimit, nullptr);
  FWSetEditTextLong(this, kIterations, o.scheduledIterations, nullptr);
  FWSetPopupValue(this, kBestLevels, o.bestLevels, nullptr);
  FWSetPopupValue(this, kVisibility, o.visibility, nullptr);
  SetReal(this, kVisibilityError, o.visibilityError);
  SetReal(this, kOffset, o.oppositeOffset);
  SetReal(this, kOpacity, o.colourOpacity);
  SetReal(this, kError, o.error);
  SetReal(this, kAreaError, o.areaError);
  SetReal(this, kFormFactorError, o.formFactorError);
  FWSetPopupValue(this, kQuadLevel, o.quadLevel, nullptr);
  SetReal(this, kPatches, o.patchSubdivisions);
  SetReal(this, kElements, o.elementSubdivisions);
  // The lists are filled before UpdateState, because the Remove buttons depend on whether a list
  // has selected rows.
  FillLists();
  UpdateState();
  InvalidateRect(nullptr);
}

void DFWDialogRadiosity::Refresh() {
  FillLists();
  InvalidateRect(nullptr);
}

void DFWDialogRadiosity::UpdateState() {
  const RadiositySettings& r = Settings();
  // The interval can be edited only while reloading is automatic.
  Dialog_SetControlActive(this, kInterval, r.reloadMode == kRadiosityReloadAutomatic);
  Dialog_SetControlActive(this, kLoad, RadiosityNewSolutionAvailable(&r));
  const bool selection = Selection_Count() > 0;
  Dialog_SetControlActive(this, kAddLights, selection);
  Dialog_SetControlActive(this, kAddGroups, selection);
  Dialog_SetControlActive(this, kRemoveLights, FWGetListBoxHasSelection(this, kLightList));
  Dialog_SetControlActive(this, kRemoveGroups, FWGetListBoxHasSelection(this, kObjectList));
  // Kept as a member so that DoIdle can compare the old text with the new one.
  status_ = RadiosityStatusText(r);
  FWSetStaticTextCString(this, kStatus, status_.c_str(), nullptr);
  FWSetStaticTextCString(this, kFolderPath, r.outputFolder.IsEmpty() ? "" : r.outputFolder.PathString().c_str(),
                         nullptr);
}

// Gives indices into the record's entries, not positions in the list. A missing list gives no
// rows, and the remove edits then change nothing.
std::vector<std::size_t> DFWDialogRadiosity::ChosenRows(std::int32_t list) {
  std::vector<std::size_t> rows;
  if (auto* box = FWFindControl<ListBox>(this, list))
    for (ListBoxItem* item : Rows(*box))
      if (item->IsSelected()) rows.push_back(std::size_t(item->GetId()));
  return rows;
}

// Carries the checks and marks of one list into the record. All rows are gathered into one copy,
// so a click that alters several rows still makes a single edit.
void DFWDialogRadiosity::CopyChecks(std::int32_t list) {
  auto* box = FWFindControl<ListBox>(this, list);
  if (!box) return;
  RadiositySettings copy;
  GetRadiositySettingsCopy(copy);
  bool changed = false;
  for (ListBoxItem* item : Rows(*box)) {
    const auto row = std::size_t(item->GetId());
    // The range test passes over a row whose entry is no longer in the record.
    if (list == kLightList && row < copy.lights.size()) {
      // Compared before the assignment below, which would hide the difference.
      changed = changed || bool(copy.lights[row].exported) != item->IsChecked();
      copy.lights[row].exported = item->IsChecked();
    } else if (list == kObjectList && row < copy.objects.size()) {
      RadiosityObjectEntry& e = copy.objects[row];
      changed = changed || bool(e.exported) != item->IsChecked() || bool(e.keepOwnGeometry) != item->IsMarked();
      e.exported = item->IsChecked();
      e.keepOwnGeometry = item->IsMarked();
    }
  }
  // An event that altered no check or mark, such as a mere change of selection, stores nothing.
  // Only the object list asks for the views to be redrawn.
  if (changed) RadiosityStoreEdit(copy, list == kObjectList);
}

// Cases that break go on to UpdateState, since they can affect the status or the buttons. Those
// that return have either called Apply, which includes it, or changed nothing it shows. A control
// that is not a view counts as item 0 and goes to the base class.
bool DFWDialogRadiosity::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  const std::int32_t item = view ? view->GetItemId() : 0;
  RadiositySettings& r = Settings();
  switch (item) {
    case kSolve:
      // A folder that was chosen but no longer exists stops the solve, with or without a feedback
      // service to say so. An empty folder setting does not stop it.
      if (!r.outputFolder.IsEmpty() && !Atlas::FS_DirectoryExists(r.outputFolder)) {
        if (UserFeedbackServices* feedback = UserFeedback::Get())
          feedback->ShowAlert(kAlertNote, RadiosityText(kRadiosityAlertList, kRadiosityFolderGone));
        return true;
      }
      RadiosityRenderMenuCommand();
      break;
    case kTakeOver: RadiosityReloadAfterProjectRead(&r); break;
    case kChooseFolder: {
      Atlas::FS_Locator folder;
      const FWDynamicString prompt = RadiosityText(kRadiosityPromptList, 17);
      if (FD_ChooseFolder(r.outputFolder, prompt.CString(), folder)) RadiosityEditOutputFolder(folder);
      break;
    }
    // Clearing takes the same path as choosing, so an existing result file is moved here too.
    case kClearFolder: RadiosityEditOutputFolder(Atlas::FS_Locator()); break;
    case kChooseSolution: {
      FileDialogServices* dialogs = FileDialogs::Get();
      std::int32_t filter = 0;
      std::string path;
      const FWDynamicString prompt = RadiosityText(kRadiosityPromptList, 18);
      if (dialogs && dialogs->RunOpenDialog(prompt.CString(), {{"FACT", {Atlas::MakeFourCC("FACT")}}}, "", filter, path))
        RadiosityEditSolutionFile(Atlas::FS_Locator(path.c_str()));
      // The edit sets both the result name and the folder, so all controls are filled again; after
      // a cancelled dialog this just shows the same values.
      Apply();
      return true;
    }
    case kDeleteFiles: {
      UserFeedbackServices* feedback = UserFeedback::Get();
      // Without a feedback service the answer counts as No, so nothing is deleted unasked.
      if (!feedback || !feedback->AskYesNo(RadiosityText(kRadiosityQuestionList, 29))) return true;
      // Works on the live record and not through RadiosityStoreEdit, so the change notice has to
      // be posted here.
      RadiosityResetFiles(&r);
      Element_PostChange(1, nullptr, 0x7fffff00u);
      break;
    }
    case kEnabled: RadiosityEditEnabled(FWGetCheckBoxValue(this, item, view)); break;
    case kLightsSolved: RadiosityEditLightsSolved(FWGetCheckBoxValue(this, item, view)); break;
    case kReloadMode: RadiosityEditReloadMode(FWGetRadioButtonSetValue(this, item, view)); break;
    case kDefaults: {
      RadiositySettings copy;
      GetRadiositySettingsCopy(copy);
      // Only the solver options go back to their defaults; the name, the folder and both lists are
      // kept.
      RadiositySolutionOptionsInit(&copy.options);
      RadiosityStoreEdit(copy, false);
      Apply();
      return true;
    }
    case kMethod: case kVisibility: case kBestLevels: case kQuadLevel: {
      // The member pointer picks the option that belongs to the popup, so the four share one
      // comparison and one store.
      std::int32_t RadiositySolutionOptions::*field = item == kMethod       ? &RadiositySolutionOptions::method
                                                      : item == kVisibility ? &RadiositySolutionOptions::visibility
                                                      : item == kBestLevels ? &RadiositySolutionOptions::bestLevels
                                                                            : &RadiositySolutionOptions::quadLevel;
      const std::int32_t entry = FWGetPopupValue(this, item, view);
      // A negative entry is ignored, and choosing the current entry again makes no undo step.
      if (entry >= 0 && entry != r.options.*field) {
        RadiositySettings copy;
        GetRadiositySettingsCopy(copy);
        copy.options.*field = entry;
        RadiosityStoreEdit(copy, false);
      }
      return true;
    }
    case kAddLights: RadiosityEditAddLights(SelectedElements()); FillLists(); break;
    // The chosen rows are collected before the removal, while their ids still match the entries.
    // The refill then gives the remaining rows their new indices.
    case kRemoveLights: RadiosityEditRemoveLights(ChosenRows(kLightList)); FillLists(); break;
    case kAddGroups: RadiosityEditAddGroups(SelectedElements()); FillLists(); break;
    case kRemoveGroups: RadiosityEditRemoveObjects(ChosenRows(kObjectList)); FillLists(); break;
    case kLoad: RadiosityLoadSolution(&r); break;
    case kLightList: case kObjectList: CopyChecks(item); break;
    default: return TWDialog::DoControl(control);
  }
  UpdateState();
  return true;
}

// Typed fields arrive here. Number fields start from the stored value and go on to an edit only if
// Dialog_GetFloatField accepts the entry.
void DFWDialogRadiosity::HandleControl(FWView* view) {
  const std::int32_t item = view ? view->GetItemId() : 0;
  const auto real = [&](double RadiositySolutionOptions::*field) {
    double v = Settings().options.*field;
    if (Dialog_GetFloatField(this, item, kRuleReal, v, nullptr)) RadiosityEditRealOption(field, v);
  };
  const auto whole = [&](std::int32_t RadiositySolutionOptions::*field) {
    double v = Settings().options.*field;
    if (Dialog_GetFloatField(this, item, kRuleWhole, v, nullptr)) RadiosityEditWholeOption(field, v);
    // Written back because the edit may store something other than what it was given: 40000 is
    // stored as 32760. After a refused entry the field returns to the stored value.
    FWSetEditTextLong(this, item, Settings().options.*field, nullptr);
  };
  switch (item) {
    case kInterval: {
      double v = Settings().reloadInterval;
      if (Dialog_GetFloatField(this, item, kRuleReal, v, nullptr)) RadiosityEditReloadInterval(v);
      return;
    }
    case kResultName: {
      FWDynamicString text;
      FWGetEditTextString(this, item, text, view);
      // True only when the name differs from the stored one, so entering the same name again does
      // no further work.
      if (RadiosityEditResultName(text.CString())) UpdateState();
      return;
    }
    case kTimeLimit: whole(&RadiositySolutionOptions::timeLimit); return;
    case kIterations: whole(&RadiositySolutionOptions::scheduledIterations); return;
    case kOffset: real(&RadiositySolutionOptions::oppositeOffset); return;
    case kOpacity: real(&RadiositySolutionOptions::colourOpacity); return;
    case kVisibilityError: real(&RadiositySolutionOptions::visibilityError); return;
    case kPatches: real(&RadiositySolutionOptions::patchSubdivisions); return;
    case kElements: real(&RadiositySolutionOptions::elementSubdivisions); return;
    case kError: real(&RadiositySolutionOptions::error); return;
    case kAreaError: real(&RadiositySolutionOptions::areaError); return;
    case kFormFactorError: real(&RadiositySolutionOptions::formFactorError); return;
    default: TWDialog::HandleControl(view);
  }
}

DFWDialogRadiosity* RadiosityDialog() { return theDialog; }

// A second call keeps the existing dialog. A failed construction is not passed on: theDialog stays
// null, and the apply, refresh and update calls then do nothing.
void RadiosityDialogCreate() {
  if (theDialog) return;
  try {
    theDialog = new DFWDialogRadiosity();
    theDialog->Hide();
  } catch (...) {
    theDialog = nullptr;
  }
}

// May be called with no dialog, since deleting null does nothing. Clearing the pointer lets a
// later create start afresh.
void RadiosityDialogClose() {
  delete theDialog;
  theDialog = nullptr;
}

void RadiosityDialogApply() {
  if (theDialog) theDialog->Apply();
}

void RadiosityDialogRefresh() {
  if (theDialog) theDialog->Refresh();
}

void RadiosityDialogUpdate() {
  if (!theDialog) return;
  // Filled before it is shown, so the window does not first appear with old values.
  theDialog->Apply();
  theDialog->Show();
  theDialog->BringToFront();
}
