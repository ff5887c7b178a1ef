#pragma once
// The deformation dialog (layout 8100): the one modeless window in which the
// user edits the deformation of one group or effector, the element shown.
// It lists the element's regions (checked: on) and the current region's
// deformers, and edits the current region's frame and box and the current
// deformer's kind, amount, axis and box tests.  Made hidden at start-up,
// refilled when another element is shown, only hidden when closed.
#include <cstdint>
#include <vector>

#include "animator/deformers/deform_dialog_state.h"
#include "animator/shell/tw_dialog.h"
#include "base/fourcc.h"
#include "base/fw_string.h"

struct Element;
class FWView;
namespace Atlas {
struct Matrix4;
}
class ListBox;

constexpr std::int32_t kDeformDialogId = 8100;

class DFWDialogDeform : public TWDialog {
 public:
  DFWDialogDeform();
  ~DFWDialogDeform() override;

  bool CanClose() override;
  // The zoom box folds the dialog to its frame and back; folded, it takes
  // no window keys and offers no copy or paste.
  bool PlacementChanged() override;
  bool DoWindowKey(FWEvent* event) override;
  bool Collapsed() const { return collapsed_; }
  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;

  void Rebuild();
  void Select(DeformRegion* region, DeformerNode* instance);
  void ShowValue(Element* element, std::int32_t code, const double* values);
  void ForceRebuild() { rebuild_ = true; }
  // Refills the dialog when its selection is no longer in the element's
  // context (replaced by an Undo, or edited elsewhere).
  void DropStaleSelection();

  // Copy and paste of the focused list's regions or deformers: the type
  // and the Edit menu's text of what would be copied, or pasted of the
  // type; false when the focused list takes none.
  bool CanCopySelection(Atlas::FourCC* type, FWDynamicString* text);
  bool CopySelection(Atlas::FourCC type);
  bool CanPasteType(Atlas::FourCC type, FWDynamicString* text);
  // The regions at the end of the list, or the deformers at the end of the
  // current region; the lists refilled.  False (nothing added) when the
  // payload is refused.
  bool Paste(Atlas::FourCC type, const std::uint8_t* bytes, std::uint32_t length);

  const DeformDialogSelection& Selection() const { return selection_; }
  const DeformDialogBox& ElementBox() const { return box_; }

 private:
  void UpdateControls(DeformerContext* context);
  void FillRegionList(DeformerContext* context);
  void FillInstanceList();
  void RefreshInstanceNames();
  void ShowRegionFields();
  void ShowInstanceFields();
  void ShowSelection(DeformerContext* context);
  void TakeElementBox(Element* element);
  void RegionListChanged(DeformerContext* context);
  void InstanceListChanged(DeformerContext* context);
  void NewRegion(DeformerContext* context);
  void RenameRegion(DeformerContext* context);
  void InstanceFlag(DeformerContext* context, std::int32_t item);
  void Setting(std::int32_t item);
  void NumberField(DeformerContext* context, std::int32_t item);

  ListBox* regions_ = nullptr;
  ListBox* instances_ = nullptr;
  DeformDialogSelection selection_;
  DeformDialogBox box_;
  bool rebuild_ = true;
  FWRect fullSize_, collapsedSize_;
  bool collapsed_ = false;
};

// Module operations; each does nothing harmful without a dialog or element.
// Start-up: true always (a dialog that cannot be made stays none).
bool DeformDialogInit();
void DeformDialogShutdown();
DFWDialogDeform* DeformDialogWindow();
void OpenDeformDialogFor(Element* element);
void CreateDeformDialog();  // the title
void DeformDialogSetElement(Element* element);
void DeformDialogForgetElement();
void DeformDialogClose();
void DeformDialogReset();
void DeformDialogRebuild();
void DeformDialogElementChanged();
bool IsDeformDialogElement(const Element* element);
bool DeformDialogIsActive();
DeformerContext* DeformDialogGetContext();
DeformRegion* DeformDialogGetRegion();
DeformerNode* DeformDialogGetInstance();
Element* DeformDialogGetOwner();
void DeformDialogSelect(DeformRegion* region, DeformerNode* instance);
void DeformDialogShowValue(std::int32_t code, const double* values);
// The dialog's copy and paste (false without a dialog); the clipboard's
// data of the type is pasted.
bool DeformDialogCanCopy(Atlas::FourCC* type, FWDynamicString* text);
bool DeformDialogCopy(Atlas::FourCC type);
bool DeformDialogCanPaste(Atlas::FourCC type, FWDynamicString* text);
bool DeformDialogPaste(Atlas::FourCC type);
// The current region's space to the world (the element's world matrix
// alone without a current region).
void DeformDialogRegionWorldMatrix(Atlas::Matrix4* out);

// The editor slot the program's editor door and context menus open the
// dialog through, and the slot the views ask for the current region.
void DeformDialog_Install();
// The slot through which the views' manipulators drag the current region;
// DeformDialog_Install installs it too.
void DeformGizmos_Install();
