// The one morph dialog of the program and the element it shows.
#include "animator/deformers/morph_dialog/morph_dialog.h"

#include "animator/deformers/morph_dialog_services.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/scene_owner_services.h"
#include "base/string_lists.h"

namespace {

constexpr std::int16_t kTitleList = 25500, kTitleItem = 4;
constexpr std::int32_t kProjectionButton = 1035;

// Returns a reference to the pointer, so init and shutdown assign through it. Null means no dialog
// exists, which the functions below test before using it.
DFWDialogMorph*& TheDialog() {
  static DFWDialogMorph* dialog = nullptr;
  return dialog;
}

Element*& TheElement() {
  static Element* element = nullptr;
  return element;
}

class MorphDialogViewer final : public SceneViewer {
 public:
  // A hidden dialog shows nothing, even while an element is still set. While it is visible, a
  // shown model file also answers for the groups linked to it.
  bool Shows(const Atlas::ObjectNode* object) override {
    const auto* e = static_cast<const Element*>(object);
    return TheDialog() && TheDialog()->IsVisible() && (IsMorphDialogElement(e) || MorphDialogIsGroupOfElement(e));
  }
  void Close() override { CloseMorphDialog(); }
  void Refresh() override { MorphDialogRefresh(); }
};

class MorphDialogSlot final : public MorphDialogServices {
 public:
  // The leading :: picks the free function; without it this method would call itself without end.
  void OpenMorphDialogFor(Element* element) override { ::OpenMorphDialogFor(element); }
};

}  // namespace

// Returns true even if building the dialog throws: the pointer is then null and the other
// operations turn into no-ops. The viewer is static because its address stays registered after
// this returns.
bool MorphDialogInit() {
  static MorphDialogViewer viewer;
  TheElement() = nullptr;
  try {
    TheDialog() = new DFWDialogMorph;
    SceneViewer_Register(kViewerMorphDialog, &viewer);
  } catch (...) {
    TheDialog() = nullptr;
  }
  return true;
}

void MorphDialogShutdown() {
  if (!TheDialog()) return;
  // Must come before the delete, since detaching the element works through the dialog.
  MorphDialogSetElement(nullptr);
  SceneViewer_Register(kViewerMorphDialog, nullptr);
  delete TheDialog();
  TheDialog() = nullptr;
}

DFWDialogMorph* MorphDialog() { return TheDialog(); }

// Accepts null to detach. Leaves title and rows alone; the caller refreshes them.
void MorphDialogSetElement(Element* element) {
  DFWDialogMorph* d = TheDialog();
  if (!d) return;
  // Flushed while the old element is still the current one, before the switch below.
  d->FlushPendingControl();
  TheElement() = element;
  d->SetCurrentSetPosition(0);
  d->ReleasePreview(element);
  if (element != d->PreviewElement()) d->SetPreviewElement(element);
  d->ResetPlayback();
}

FWDynamicString MorphDialogTitleName(const Element* element) {
  FWDynamicString name = Element_NameString(element);
  // Null leaves here with an empty name, so the kind can be read below.
  if (name.Length() > 0 || !element) return name;
  // Unnamed (a group read from a file whose name is empty): a model file by
  // its object file, as the dialog's file line shows it, another element by
  // the name its kind's new elements take.
  Atlas::FS_Locator file;
  if (element->kind == kKindModelFile) ModelFile_GetFileSpec(element, &file);
  // Still empty for anything but a model file, which then falls through to its kind's name: an
  // unnamed group gives "Group".
  if (!file.IsEmpty()) return file.Leaf();
  FWStr<255> kindName;
  if (Element_DefaultName(element->kind, kindName)) name = FWDynamicString(kindName.CString());
  return name;
}

void CreateMorphDialog() {
  DFWDialogMorph* d = TheDialog();
  if (!d || !TheElement()) return;
  FWDynamicString title;
  title.SetFromStringList(kTitleList, kTitleItem);
  title.SubstituteParam(MorphDialogTitleName(TheElement()), 0);
  d->SetTitle(title, true);
}

void OpenMorphDialogFor(Element* element) {
  DFWDialogMorph* d = TheDialog();
  if (!d || !element || (element->kind != kKindModelFile && element->kind != kKindGroup)) return;
  MorphDialogSetElement(element);
  // A dialog already on screen skips this direct update unless the change posted at the end is
  // suppressed.
  if (!d->IsVisible() || Element_IsChangeSuppressed(kChangeShowInEditor)) {
    CreateMorphDialog();
    d->Refresh();
    DialogPreview_SyncProjectionButton(d->Preview(), kProjectionButton);
    d->UpdatePlayControls(true);
  }
  d->Show();
  d->BringToFront();
  Element_PostChange(kChangeShowInEditor, element, 0x7FFFF0FF);
}

void CloseMorphDialog() {
  DFWDialogMorph* d = TheDialog();
  if (!d) return;
  // Hides but does not destroy, so the dialog can be opened again.
  d->Hide();
  MorphDialogSetElement(nullptr);
}

// Clears only the pointer; unlike setting a null element, it leaves the preview, set position and
// playback untouched.
void MorphDialogForgetElement() { TheElement() = nullptr; }
// The null test matters when nothing is shown: two nulls would otherwise compare equal.
bool IsMorphDialogElement(const Element* element) { return element && element == TheElement(); }
Element* MorphDialogElement() { return TheElement(); }

bool MorphDialogIsGroupOfElement(const Element* element) {
  Element* shown = TheElement();
  if (!shown || !element || shown->kind != kKindModelFile) return false;
  // Stays null for an element without a model link, which cannot equal the non-null shown element.
  Element* model = nullptr;
  Element_GetDeformLinks(element, &model, nullptr, nullptr, nullptr);
  return model == shown;
}

void MorphDialogRefresh() {
  if (TheDialog()) TheDialog()->Refresh();
}

void MorphDialogRefreshRows(bool refresh) {
  if (TheDialog() && refresh) TheDialog()->ShowRows();
}

void MorphDialogPlayControlsChanged(bool force) {
  if (TheDialog()) TheDialog()->UpdatePlayControls(force);
}

void MorphDialog_Install() {
  static MorphDialogSlot slot;
  MorphDialogs::Install(&slot);
}
