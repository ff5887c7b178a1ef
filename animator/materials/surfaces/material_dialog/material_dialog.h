#pragma once
// The material dialog (layout 410): the program's one modeless window for
// the surface of a material or a group, the current element.  Made hidden at
// start-up and only hidden when closed.  Showing never changes the element:
// every edit goes into the element and the working record together, one
// undo step per user action, and posts the notices the views follow.  The
// element's maps are listed in fifteen slots by role and map type; the
// material box shows a swatch that refines while the dialog is idle.
#include <cstdint>
#include <memory>

#include "animator/files/surface_record.h"
#include "animator/materials/surfaces/material_dialog/material_dialog_tables.h"
#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"

struct Element;
class DialogResizeTable;
class FWMaterialBox;
class FWView;
class FWFunctionPreview;
class MaterialLibraryDrop;
class MaterialSlotDrop;

constexpr std::int32_t kMaterialDialogId = 410;
constexpr std::int32_t kMaterialBoxItem = 1128;
constexpr std::int32_t kMaterialBoxSlot = 127;
constexpr std::int32_t kLinkedGroupList = 1126;

// One map slot of the dialog: its frame, placeholder, list and buttons, the
// role and map type it lists, and the index the shell's texture commands use.
struct MaterialMapSlot {
  std::int32_t userItem, placeholder, list, add, remove, replace;
  std::int16_t role, mapType;
  std::int32_t menuIndex;
};
const MaterialMapSlot* MaterialSlotByList(std::int32_t list);
const MaterialMapSlot* MaterialSlotByUserItem(std::int32_t item);
const MaterialMapSlot* MaterialSlotByButton(std::int32_t button);

struct FWSwatchShading;
// What the swatch shows of a record: the renderer's attribute record of it.
FWSwatchShading MaterialSwatchShading(const MaterialRecord& record);

class DFWDialogMaterial : public TWDialog, public ElementDialogNotices {
 public:
  DFWDialogMaterial();
  ~DFWDialogMaterial() override;

  bool Notice_IsCurrent(const Element* element) override;
  void Notice_MakeCurrent(Element* element) override;
  void Notice_UpdateTitle() override;
  void Notice_Refresh() override;
  void Notice_Update() override;
  void Notice_RedrawPreview() override;

  bool Resized() override;
  void Relayout() override;
  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
  bool DoControlTracking(FWEventHandler* control, FWEvent* event) override;
  bool DoControlContextClick(FWEventHandler* control) override;
  bool HandleControlHit(FWEventHandler* control, FWEvent* event) override;
  void FocusChanged(FWView* view) override;
  void DrawUserView(FWDrawContext* context, FWView* view) override;
  void DoIdle() override;

  void UpdateControls();
  void FillSlotList(std::int32_t list);
  void FillAllSlotLists();
  void UpdateStatistics(FWDrawContext* context);
  void RefreshSwatch();
  void SelectSlotForControl(std::int32_t id);
  void FillLinkedGroupList();
  void DimSlotButtons(const MaterialMapSlot& slot);

  // Switch words through their setters, with undo and notices.
  bool SetFlagFromCheckBox(int bit, std::int32_t control, bool post);
  bool SetRenderFlag(int bit, bool value, FWDrawContext* context);
  bool SetRenderFlagFromCheckBox(int bit, std::int32_t control, FWDrawContext* context);
  void UpdateReflectionBlurControls(std::int32_t control);
  // Control 0 only shows the choice; 35 and 210 add and remove the maps.
  void UpdateReflectionMapChoice(std::int32_t control);
  void UpdateTransparencyRayControls();
  void UpdateTranslucencyControls();
  void UpdateGlossyButton();

  MaterialRecord& Working() { return working_; }
  MaterialRecord& Saved() { return saved_; }
  std::int32_t SelectedSlot() const { return selectedSlot_; }
  FWMaterialBox* MaterialBox() const { return box_; }
  MaterialLibraryDrop* LibraryDrop() const { return libraryDrop_.get(); }
  MaterialSlotDrop* SlotDrop() const { return slotDrop_.get(); }

 private:
  void TextField(std::int32_t id);
  void Control(std::int32_t id);
  void ShowValues();
  void ShowPreviews();
  void ShowPreviewsFor(FieldAfter after);
  void ApplySlider(const MaterialValueControl& v);
  void ApplyColour(const MaterialColourControl& c);
  void ApplySwitch(const MaterialSwitchControl& s);
  void RadioField(std::int32_t id);
  void SlotButton(const MaterialMapSlot& s, std::int32_t id);
  void SlotList(const MaterialMapSlot& s);
  void NewLinkedMaterial();
  void LinkButton(std::int32_t id);

  MaterialRecord working_;
  MaterialRecord saved_;
  std::int32_t selectedSlot_ = 0;
  std::unique_ptr<MaterialLibraryDrop> libraryDrop_;
  std::unique_ptr<MaterialSlotDrop> slotDrop_;
  FWMaterialBox* box_ = nullptr;  // the view tree's
  FWFunctionPreview* previews_[3] = {};
  std::unique_ptr<DialogResizeTable> resize_;
};

// Entry points; each acts on the one dialog and its current element and
// does nothing without a dialog.
// Start-up: true always (a dialog that cannot be made stays none).
bool InitMaterialDialog();
void DestroyMaterialDialog();
DFWDialogMaterial* MaterialDialog();
Element* MaterialDialogElement();
void OpenMaterialDialogFor(Element* element);
void SetMaterialDialogTitle();
void CloseMaterialDialog();
bool IsMaterialDialogElement(const Element* element);
void SetMaterialDialogElement(Element* element);
void ClearMaterialDialogElement();
void UpdateMaterialDialog();
void UpdateMaterialDialogSwatch();
void MaterialDialogWorldChanged();
std::int32_t MaterialDialogSelectedSlotIndex();
std::int32_t MaterialDialogSlotHasMaps(bool* hasMaps);
void CopyMaterialFromDialog();
void CopySlotMapsFromDialog();
// The dialog's Edit menu target, installed while the dialog exists.
class ElementDialogEdit;
ElementDialogEdit& MaterialDialogEditTarget();

// The dialog's road from the program: start-up, reset and teardown lines,
// the MaterialDialogs slot and the material editor of the editor door.
void MaterialDialog_Install();

// What group 129 shows: 1 a group, 3 a group linked to a material, 2 a
// material, 0 anything else.
std::int32_t MaterialDialogOwnerPanel(const Element* element);
// The title text for a name: 'STR#' 25500 item 6 with the name, cut to 30.
FWDynamicString MaterialDialogTitleFor(const Element* element);
