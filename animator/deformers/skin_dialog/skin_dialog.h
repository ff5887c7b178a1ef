#pragma once
// The skin dialog (layout 418): the one modeless window that shows the skin
// of one group, the dialog's group.  It lists the bones bound to the group
// and those that deform it now, edits the weight settings (threshold and
// its switch, falloff, most bones per point), binds the selected bones and
// unbinds those chosen in its list.  Made hidden at start-up, only hidden
// when closed.
#include <cstdint>

#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"

struct Element;
class FWView;
class ListBox;

constexpr std::int32_t kSkinDialogId = 418;

class DFWDialogSkin : public TWDialog, public ElementDialogNotices {
 public:
  DFWDialogSkin();
  ~DFWDialogSkin() override;

  bool CanClose() override;
  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;

  bool Notice_IsCurrent(const Element* element) override;
  void Notice_MakeCurrent(Element* element) override;
  void Notice_UpdateTitle() override;
  void Notice_Refresh() override;
  void Notice_Update() override;
  void Notice_Redraw() override;

  void Rebuild();
  void RefreshLists();

 private:
  void DimRemove();
  void RemoveChosenBones();
  // One undo step recording the group, the change, then the weights again.
  template <class Change>
  void ChangeSetting(Change change);

  ListBox* bound_ = nullptr;
  ListBox* deforming_ = nullptr;
};

// Module operations; each does nothing harmful without a dialog or group.
// Start-up: true always (a dialog that cannot be made stays none).
bool SkinDialogStartup();
void SkinDialogShutdown();
DFWDialogSkin* SkinDialog();
// A null element or a group becomes the dialog's group; another element
// leaves it.  Open also shows the dialog in front.
void OpenSkinDialogFor(Element* element);
void SkinDialogBind(Element* element);
void CreateSkinDialog();  // the title
void SkinDialogRebuild();
void SkinDialogRefreshLists();
void CloseSkinDialog();
bool IsSkinDialogElement(const Element* element);
Element* SkinDialogElement();

// The skin commands of the menus, and the scene's closing of the dialog
// when its group goes.
void SkinDialog_Install();
