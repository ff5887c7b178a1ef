#pragma once
// The group dialog (layout 402): the one modeless window in which the user
// edits one group, the shown group.  Made hidden at start-up, refilled when
// another group is opened in it, only hidden when closed.  Number fields act
// through the window's deferred control notice, the other controls at once;
// an edit goes into the shown group, recorded for undo where the setting
// has an undo field, and posts the notices the views follow.  A context
// click copies the control's setting to other elements.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"

struct Element;
class FWView;
class GroupMaterialBox;
class GroupMaterialLibraryDrop;

constexpr std::int32_t kGroupDialogId = 402;

class DFWDialogGroup : public TWDialog, public ElementDialogNotices {
 public:
  DFWDialogGroup();
  ~DFWDialogGroup() override;

  bool Notice_IsCurrent(const Element* element) override;
  void Notice_MakeCurrent(Element* element) override;
  void Notice_UpdateTitle() override;
  void Notice_Refresh() override;
  void Notice_Update() override;

  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
  bool DoControlContextClick(FWEventHandler* control) override;
  void DoIdle() override;
  // Check box 31's help: its flip reaches every group sharing the mesh.
  bool GetToolTip(FWPoint point, FWString& text) override;

  GroupMaterialBox* MaterialBox() const { return box_; }
  GroupMaterialLibraryDrop* MaterialDrop() const { return drop_.get(); }

 private:
  void NumberField(std::int32_t item);
  void Control(std::int32_t item);
  GroupMaterialBox* box_ = nullptr;  // the view tree's
  std::unique_ptr<GroupMaterialLibraryDrop> drop_;
  std::uint32_t buttonDeadline_ = 0;
  std::uint32_t statisticsDeadline_ = 0;
};

// Module operations; each does nothing harmful without a shown group.
// Start-up: true always (a dialog that cannot be made stays none).
bool GroupDialogStartup();
void GroupDialogShutdown();
DFWDialogGroup* GroupDialog();
void OpenGroupDialogFor(Element* group);
void GroupDialogBind(Element* group);
void CloseGroupDialog();
bool IsGroupDialogElement(const Element* element);
Element* GroupDialogElement();
void CreateGroupDialog();  // the title
void GroupDialogRebuild();
// A value a drag in a view is changing, shown without changing the group.
// Redraws the material box's swatch (materials changed).
void GroupDialogRefreshMaterialBox();
// Check boxes 26, 27 and 32 to 35 against what the mesh holds.
void GroupDialogDimByMesh(FWWindow* dialog, Element* group);
void GroupDialogShowLiveValue(Element* element, std::int32_t kind, const double* values);

// The copy of one control's setting from the shown group to another
// element, when it differs there (the apply-to-others callback).
void GroupCopySetting(Element* source, Element* target, std::int32_t item);

// The strength and image maps of the shown group in list 1061, and the
// buttons round it.
void GroupDialogInstallMapList(FWWindow* dialog);
void GroupDialogFillMapList(FWWindow* dialog, Element* group);
void GroupDialogDimMapButtons(FWWindow* dialog);
void GroupDialogMapControl(FWWindow* dialog, Element* group, std::int32_t item);

// The byte value of the element's channel 1000 at time 0; false without
// the channel.
constexpr std::int32_t kGroupRenderChannel = 1000;
bool GroupRenderChannelAtZero(Element* element, std::uint8_t* out);

// The tessellator the group's method picks made the surface's pending one;
// nothing without surface data, for a uniform count below 1 or another
// method.  Check box 48: the test surface made (when the mesh has none) or
// freed after its undo record; false when nothing changed.  The restore of
// that record (false for one that does not read whole).
void GroupRetessellate(Element* group);
bool GroupDialogTestSurface(Element* group, bool on);
bool GroupRestoreSurfaceRecord(Element* group, const std::vector<std::uint8_t>& bytes);

// The editor slot the program's editor door opens groups through.
void GroupDialog_Install();

// The dialog as the Edit menu reaches it, installed while the dialog exists.
class ElementDialogEdit;
ElementDialogEdit& GroupDialogEditTarget();
