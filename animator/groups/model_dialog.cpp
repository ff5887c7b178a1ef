/*
 * Runs the single dialog that shows a model file: a list of the elements that come from it, a
 * preview of its groups and the file's name. The dialog is made at startup, then shown, hidden and
 * pointed at different models through one shared pointer. Binding a model flushes pending control
 * input, fills the preview and then sets that pointer; the title and a full refresh follow
 * separately. Presses in the preview become a gesture chosen from the view kind, the current tool
 * and the held modifiers.
 */
#include "animator/groups/model_dialog.h"

#include <filesystem>
#include <new>
#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/dialogs/element_kind_icons.h"
#include "animator/display/preview/dialog_preview.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/display/preview/preview_subjects.h"
#include "animator/groups/group_editors.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_editor_services.h"
#include "animator/shell/tool_modes.h"
#include "base/files/fs_locator.h"
#include "base/string_lists.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/outline_view.h"
#include "framework/draw/disk_image.h"
#include "framework/event.h"
#include "framework/icon_cache.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"
#include "framework/view_manager.h"
#include "framework/controls/control_access.h"

namespace {

constexpr std::int16_t kTitleList = 25500;
constexpr std::int16_t kItemList = 25518;
constexpr std::int32_t kList = 1005, kListPlaceholder = 5, kPreviewArea = 9, kProjectionButton = 1006,
                       kFilterButton = 1007, kZoomButton = 1008, kFileText = 4;
constexpr std::uint32_t kListStyle = 0x20030;
constexpr std::uint32_t kMask = kPreviewModelMask;
constexpr std::int16_t kZoomTool = 110, kPanTool = 150;

// Null before startup, after shutdown and when the dialog could not be built, so callers test it
// first.
DFWDialogModel*& TheDialog() {
  static DFWDialogModel* dialog = nullptr;
  return dialog;
}

// The model shown, not owned here; null while the dialog is closed or its model has been
// forgotten.
Element*& TheModel() {
  static Element* model = nullptr;
  return model;
}

// The element whose row the next full refresh scrolls to. It is used once and then cleared.
Element*& RevealNext() {
  static Element* element = nullptr;
  return element;
}

ListBox* List(FWWindow* w) { return dynamic_cast<ListBox*>(w->ViewMngr().FindViewById(kList)); }

// Elements other than groups show their plain name. A group's row combines its name with the name
// in its source record, which holds its length in byte 0 and its text from byte 1 on.
FWDynamicString ItemText(Element* e) {
  FWDynamicString name;
  Element_GetName(e, name);
  const GroupElement* g = Group_Record(e);
  if (!g) return name;
  FWDynamicString text;
  text.SetFromStringList(kItemList, 1);
  FWDynamicString record;
  record.Set(g->source.name + 1, g->source.name[0]);
  text.SubstituteParam(name, 0);
  text.SubstituteParam(record, 1);
  return text;
}

// Rebuilds the rows from nothing. Each row carries its element's node id, by which a row is later
// matched to its element again.
void FillList(FWWindow* w, Element* model) {
  ListBox* list = List(w);
  if (!list) return;
  list->RemoveAllItems();
  for (Element* e : ModelFileElements(model))
    list->AddItem(ItemText(e), Atlas::ObjectNodeID(e), FindCachedIcon(ElementKindIconId(e)));
}

class ModelDialogViewer final : public SceneViewer {
 public:
  // A hidden dialog shows nothing, even while a model is still bound to it.
  bool Shows(const Atlas::ObjectNode* object) override {
    return TheDialog() && TheDialog()->IsVisible() && object == TheModel();
  }
  void Close() override { CloseModelDialog(); }
  void Refresh() override { ModelDialogRefreshAll(); }
};

class ModelDialogEditor final : public ElementEditor<ModelEditorTag> {
 public:
  bool OpenEditorFor(Element* element) override {
    if (!TheDialog() || !element || element->kind != kKindModelFile) return false;
    OpenModelDialogFor(element);
    return true;
  }
};

}  // namespace

std::vector<Element*> ModelFileElements(Element* model) {
  std::vector<Element*> out;
  if (!model) return out;
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) {
    Element* source = nullptr;
    // The first link is the model an element comes from; the other three are not wanted here. The
    // model itself is left out even if it names itself as source.
    Element_GetDeformLinks(e, &source, nullptr, nullptr, nullptr);
    if (source == model && e != model) out.push_back(e);
  }
  return out;
}

// The modifier bits are matched as a whole word, not one by one. With bits 16 and the zoom tool
// the answer is a pan; with bits 22 it is an orbit in view kind 7, but in kind 3 the case breaks
// out and the tool alone decides, giving a zoom at the point. Without a tool or modifiers nothing
// happens.
PreviewGesture ModelPreviewGesture(std::int32_t viewKind, std::int32_t tool, std::uint32_t bits) {
  using G = PreviewGesture;
  if (viewKind < 1 || viewKind > 7) return G::kNothing;
  const bool zoomTool = tool == kZoomTool, panTool = tool == kPanTool, noTool = tool == 0;
  switch (bits) {
    case 1: return noTool || zoomTool ? G::kRectangleZoom : panTool ? G::kPanDrag : G::kNothing;
    case 16: return noTool || zoomTool || panTool ? G::kPanDrag : G::kNothing;
    case 20: case 24: return G::kZoomDrag;
    case 128: return G::kFitView;
    // Any tool other than zoom and pan gets the rectangle zoom here, while no tool at all gets
    // nothing.
    case 8: return noTool ? G::kNothing : zoomTool ? G::kZoomAtPoint : panTool ? G::kPanDrag : G::kRectangleZoom;
    case 22: case 26: case 64:
      if (viewKind == 7) return G::kOrbitDrag;
      break;
    default: break;
  }
  return zoomTool ? G::kZoomAtPoint : panTool ? G::kPanDrag : G::kNothing;
}

DFWDialogModel::DFWDialogModel() : TWDialog(kModelDialogId, 0) {
  // The exception is caught in ModelDialogStartup, which then goes on without a dialog.
  if (!CreateFromLayout()) throw std::bad_alloc();
  FWView* placeholder = ViewMngr().FindViewById(kListPlaceholder);
  // The list box is built in code and takes the frame of a placeholder in the layout, or a fixed
  // 100 by 100 frame without one. No member keeps the pointer; List finds the box by its item id.
  auto* list = new ListBox;
  list->Init(this, placeholder ? placeholder->GetFrame() : FWRect(0, 0, 100, 100));
  list->SetItemId(kList);
  list->SetFlags(kListStyle);
  ViewMngr().GetViewTree()->AddLastChild(list);
  // The preview area is drawn by the dialog.
  if (FWView* area = ViewMngr().FindViewById(kPreviewArea)) area->SetUserFlag(1);
  resize_ = std::make_unique<DialogResizeTable>(this);
  resize_->AddControl(kList, kResizeStretch, kResizeVertical);
  resize_->AddControl(kListPlaceholder, kResizeStretch, kResizeVertical);
  resize_->AddControl(kPreviewArea, kResizeStretch, kResizeHorizontal | kResizeVertical);
  preview_ = std::make_unique<DialogDrawEngine3D>(this, FWItemFrame(this, kPreviewArea));
  SaveBounds();
}

DFWDialogModel::~DFWDialogModel() = default;

// Clearing comes first, so a null model, which has no elements, simply empties the preview. Only
// groups are added, and the subject is refreshed only when at least one was accepted.
void DFWDialogModel::FillPreview(Element* model) {
  if (!preview_) return;
  preview_->ClearList();
  bool added = false;
  for (Element* e : ModelFileElements(model))
    if (e->kind == kKindGroup && preview_->AddGroupToList(e)) added = true;
  if (added) preview_->RefreshSubject(kMask);
}

void DFWDialogModel::Layout(bool fromRelayout) {
  FWRect content = GetContentRect();
  // The controls move before the preview reads its frame; the other way round it would take the
  // area's old rectangle.
  resize_->Apply(content);
  if (preview_) preview_->SetFrame(FWItemFrame(this, kPreviewArea), fromRelayout, kMask);
  SaveBounds();
  InvalidateRect(nullptr);
}

void DFWDialogModel::Relayout() { Layout(true); }

bool DFWDialogModel::Resized() {
  // Done while the area still has its old frame, before Layout moves it.
  Dialog_InvalidateControl(this, kPreviewArea);
  Layout(false);
  return true;
}

void DFWDialogModel::DrawUserView(FWDrawContext*, FWView* view) {
  if (!view || view->GetItemId() != kPreviewArea || !preview_) return;
  // The same range of view kinds that ModelPreviewGesture accepts; outside it the area neither
  // draws nor reacts to presses.
  if (preview_->viewKind >= 1 && preview_->viewKind <= 7) preview_->DrawAndShow(kMask);
}

bool DFWDialogModel::DoWindowKey(FWEvent* event) {
  if (!event || event->IsControlDown() || !preview_) return false;
  // The low byte of the message holds the character. Each of the four accepted ones fits the view,
  // and any other key is reported as not handled.
  const int c = event->message & 0xff;
  if (c != 1 && c != '=' && c != '[' && c != ']') return false;
  FitView(preview_.get());
  Dialog_InvalidateControl(this, kPreviewArea);
  return true;
}

void DFWDialogModel::SetPreviewFlag(std::int32_t value) {
  if (!preview_) return;
  // Replaces bit 0 and keeps the rest: flags 6 with value 3 become 7, and with value 0 stay 6.
  preview_->displayFlags = (preview_->displayFlags & ~1u) | (value ? 1u : 0u);
  ModelDialogRedrawPreview();
}

void DFWDialogModel::SetPreviewMode(std::int32_t value) {
  if (!preview_) return;
  preview_->drawStyle = value;
  ModelDialogRedrawPreview();
}

void DFWDialogModel::SetPreviewAction(std::int32_t value) {
  if (!preview_) return;
  preview_->interactionMode = value;
  ModelDialogRedrawPreview();
}

void DFWDialogModel::PreviewMouse() { PreviewPress(this, preview_.get(), kPreviewArea, nullptr); }

// Works on whichever window and view it is given. The mouse position is turned into the window's
// own coordinates, which the gesture functions receive.
void PreviewPress(FWWindow* dialog, DialogDrawView* view, std::int32_t viewId, DialogDrawView::Action* action) {
  if (!dialog || !view) return;
  FWPoint at;
  FWGetGlobalMouse(at);
  dialog->GlobalToLocal(at);
  switch (ModelPreviewGesture(view->viewKind, App_ToolState().current, ModifierKeysHeld())) {
    case PreviewGesture::kRectangleZoom: ZoomToRect(view, at); break;
    case PreviewGesture::kPanDrag: PanDrag(view, at, action, kMask); break;
    case PreviewGesture::kZoomDrag: ZoomDrag(view, at, action, kMask); break;
    case PreviewGesture::kZoomAtPoint: ZoomAtPoint(view, at, ModifierKeysHeld()); break;
    case PreviewGesture::kOrbitDrag: OrbitDrag(view, at, false, action, kMask); break;
    case PreviewGesture::kFitView:
      FitView(view);
      // Fitting involves no drag, so the area is marked here to be drawn again.
      Dialog_InvalidateControl(dialog, viewId);
      break;
    case PreviewGesture::kNothing: break;
  }
}

// The base class gets the first chance at the control. The answer is true on every path, so a
// control without a case, or a press while no model is bound, also counts as handled.
bool DFWDialogModel::DoControl(FWEventHandler* control) {
  if (TWDialog::DoControl(control)) return true;
  auto* view = dynamic_cast<FWView*>(control);
  if (!TheModel() || !view || !preview_) return true;
  switch (view->GetItemId()) {
    case kPreviewArea: PreviewMouse(); return true;
    case kList: {
      ListBox* list = List(this);
      // Only activating a row opens an editor; other list notifications, such as a changed
      // selection, end here.
      if (!list || list->GetNotificationKind() != kOutlineActivated) return true;
      ListBoxItem* item = list->GetSelectedItem();
      Element* e = item ? Element_FindById(item->GetId()) : nullptr;
      if (ElementEditorServices* editors = ElementEditors::Get()) editors->Element_OpenEditor(e, FWGetModifiers());
      return true;
    }
    case kProjectionButton: {
      FWRect r = view->GetFrame();
      // The point takes its vertical coordinate first, so this is the button's lower left corner,
      // where the menu opens.
      FWPoint below(std::int16_t(r.bottom), std::int16_t(r.left));
      LocalToGlobal(below);
      const std::int32_t chosen =
          FWPopUpMenuResource(kPreviewProjectionMenu, preview_->viewKind, preview_->viewKind, &below, nullptr);
      // The item is in the low 16 bits: 0x30002 gives kind 2. A result of zero means nothing was
      // chosen, and choosing the present kind changes nothing.
      const std::int32_t kind = chosen & 0xffff;
      if (chosen && kind != preview_->viewKind) {
        preview_->viewKind = kind;
        // Called after the new kind is stored, and before the button and the area are brought up
        // to date with it.
        preview_->ViewKindChanged();
        DialogPreview_SyncProjectionButton(preview_.get(), kProjectionButton);
        Dialog_InvalidateControl(this, kPreviewArea);
      }
      return true;
    }
    case kFilterButton: {
      FWRect r = view->GetFrame();
      FWPoint below(std::int16_t(r.bottom), std::int16_t(r.left));
      LocalToGlobal(below);
      if (ShowPreviewMenu(preview_.get(), below)) Dialog_InvalidateControl(this, kPreviewArea);
      return true;
    }
    case kZoomButton: {
      FWPoint at;
      FWGetGlobalMouse(at);
      GlobalToLocal(at);
      // With modifier bit 0 held the button fits the view at once; otherwise the press starts a
      // zoom drag.
      if (ModifierKeysHeld() & 1u) {
        FitView(preview_.get());
        Dialog_InvalidateControl(this, kPreviewArea);
      } else {
        ZoomDrag(preview_.get(), at, nullptr, kMask);
      }
      return true;
    }
    default: return true;
  }
}

bool DFWDialogModel::DoControlContextClick(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  // A context click goes the same way as a plain press; the held modifiers and the tool still pick
  // the gesture.
  if (TheModel() && view && view->GetItemId() == kPreviewArea && preview_) PreviewMouse();
  return true;
}

bool DFWDialogModel::Notice_IsCurrent(const Element* element) { return IsModelDialogElement(element); }
void DFWDialogModel::Notice_MakeCurrent(Element* element) { ModelDialogBind(element); }
// Despite its name, the function called only sets the title.
void DFWDialogModel::Notice_UpdateTitle() { CreateModelDialog(); }
void DFWDialogModel::Notice_Refresh() { ModelDialogRefreshAll(); }
void DFWDialogModel::Notice_RedrawPreview() { ModelDialogRedrawPreview(); }

bool ModelDialogStartup() {
  // Static, so the registered pointer stays good after this function returns.
  static ModelDialogViewer viewer;
  TheModel() = nullptr;
  try {
    TheDialog() = new DFWDialogModel;
    SceneViewer_Register(kViewerModelDialog, &viewer);
  } catch (...) {
    // A failed dialog does not stop the program: true is returned all the same, and the functions
    // below do nothing when they find no dialog.
    TheDialog() = nullptr;
  }
  return true;
}

void ModelDialogShutdown() {
  // The viewer is withdrawn before the dialog it reaches is deleted.
  SceneViewer_Register(kViewerModelDialog, nullptr);
  delete TheDialog();
  TheDialog() = nullptr;
  TheModel() = nullptr;
  RevealNext() = nullptr;
}

DFWDialogModel* ModelDialog() { return TheDialog(); }

void ModelDialogBind(Element* model) {
  DFWDialogModel* d = TheDialog();
  if (!d) return;
  // Pending control input is flushed while the old model is still the current one, so it cannot be
  // applied to the new one. The preview is given the new model directly, as the shared pointer
  // changes last.
  d->FlushPendingControl();
  d->FillPreview(model);
  TheModel() = model;
}

void OpenModelDialogFor(Element* model) {
  DFWDialogModel* d = TheDialog();
  if (!d || !model || model->kind != kKindModelFile) return;
  ModelDialogBind(model);
  // A hidden dialog, or one whose change notice is suppressed, is brought up to date here.
  // Otherwise only the change posted at the end announces the new model.
  if (!d->IsVisible() || Element_IsChangeSuppressed(kChangeShowInEditor)) {
    CreateModelDialog();
    ModelDialogRefreshAll();
  }
  d->Show();
  d->BringToFront();
  Element_PostChange(kChangeShowInEditor, model, 0x7ffff0ff);
}

// Sets the window title from the bound model's name; the dialog itself is made in
// ModelDialogStartup. Without a model the old title stays.
void CreateModelDialog() {
  DFWDialogModel* d = TheDialog();
  if (!d || !TheModel()) return;
  FWDynamicString title;
  GetIndStringToFWString(title, kTitleList, 1);
  title.SubstituteParam(Element_NameString(TheModel()), 0);
  d->SetTitle(title, true);
}

void ModelDialogRefreshAll() {
  DFWDialogModel* d = TheDialog();
  Element* model = TheModel();
  if (!d || !model) return;
  ChannelTiming now;
  ChannelTiming_Init(&now, 2, 0, gProjectTime.currentFrame, gProjectTime.currentTime, 0);
  // The model is evaluated at the project's current time before its file is asked for.
  Element_EvaluateAtTime(model, &now);
  Atlas::FS_Locator file;
  ModelFile_GetFileSpec(model, &file);
  // Only the last part of the path is shown, and an empty text when the model has no file.
  const std::string leaf = file.IsEmpty() ? std::string() : std::filesystem::path(file.PathString()).filename().string();
  Dialog_SetControlText(d, kFileText, FWDynamicString(leaf.c_str()), nullptr);
  ListBox* list = List(d);
  // Taken before FillList replaces the rows. With 5 rows before and 6 after, the preview is filled
  // again; an equal count leaves the preview's list as it is.
  const std::int32_t before = list ? std::int32_t(list->Items().Count()) : 0;
  FillList(d, model);
  // A list of another length: the model gained or lost elements.
  if (list && std::int32_t(list->Items().Count()) != before) d->FillPreview(model);
  if (Element* reveal = RevealNext(); reveal && list) {
    for (std::int32_t i = 0; ListBoxItem* item = list->GetItem(i); ++i)
      if (item->GetId() == Atlas::ObjectNodeID(reveal)) {
        list->RevealItem(item, true);
        break;
      }
    // Dropped even when no row matched, so a stale request cannot scroll a later refresh. A
    // refresh that returned early, without a model, keeps it waiting.
    RevealNext() = nullptr;
  }
  d->InvalidateRect(nullptr);
}

// The light refresh: it refills the rows of a visible dialog and leaves the file name, the preview
// and a waiting reveal alone.
void ModelDialogRefresh() {
  DFWDialogModel* d = TheDialog();
  if (d && d->IsVisible() && TheModel()) FillList(d, TheModel());
}

void ModelDialogRedrawPreview() {
  DFWDialogModel* d = TheDialog();
  if (!d || !d->Preview()) return;
  // Drawing is restarted before the redraw, so that the changed settings apply from its beginning.
  d->Preview()->RestartDrawing();
  d->Preview()->Redraw();
}

// Hides the dialog and keeps it for the next model. Pending input is flushed while the model is
// still bound, then the preview is emptied.
void CloseModelDialog() {
  DFWDialogModel* d = TheDialog();
  if (!d) return;
  d->Hide();
  d->FlushPendingControl();
  d->FillPreview(nullptr);
  TheModel() = nullptr;
}

// Clears the pointer alone; the window, its rows and the preview are not touched.
void ModelDialogForget() { TheModel() = nullptr; }
void ModelDialogRevealLater(Element* element) { RevealNext() = element; }
// The null test matters: without it a null element would match whenever no model is bound.
bool IsModelDialogElement(const Element* element) { return element && element == TheModel(); }
Element* ModelDialogElement() { return TheModel(); }

bool IsGroupOfModelDialog(const Element* element) {
  // Without a bound model the comparison below would accept a group that has no source, null
  // against null.
  if (!TheModel() || !Group_Record(element)) return false;
  Element* source = nullptr;
  Element_GetDeformLinks(element, &source, nullptr, nullptr, nullptr);
  return source == TheModel();
}

void ModelDialog_Install() {
  static ModelDialogEditor editor;
  ModelEditor::Install(&editor);
}
