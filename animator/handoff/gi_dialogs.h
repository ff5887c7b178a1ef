#pragma once
// The global illumination dialog (layout 425): the one modeless window that
// edits the world's GI channels, its four GI values (secondary rays,
// interpolation, source mode, the selection set) and its list of GI
// environment images (maps of type 18).  Made hidden at start-up, bound to
// one world at a time; closing hides it.  Every edit is one undo step.
#include <cstdint>
#include <vector>

#include "animator/shell/tw_dialog.h"

class ListBox;
class ListBoxDrop;
struct Channel;
struct Element;
namespace Atlas {
struct ObjectNode;
}

constexpr std::int32_t kGIDialogId = 425;
constexpr std::int16_t kGITextureType = 18;

class DFWDialogGlobalIllumination : public TWDialog {
 public:
  DFWDialogGlobalIllumination();

  bool DoControl(FWEventHandler* control) override;
  bool DoControlTracking(FWEventHandler* control, FWEvent* phase) override;
  // The typed fields, through the window's deferred control notice.
  void HandleControl(FWView* view) override;

  void Bind(Element* world);
  void Unbind();
  // The bound world while it is still in the scene, else null.
  Element* World() const;
  // Every control from the world.
  void Rebuild();
  void RefreshTextureList();
  ListBox* TextureList() const { return textures_; }
  // The maps of the selected rows, in list order.
  std::vector<Atlas::ObjectNode*> SelectedTextures() const;

 private:
  void LoadSelectionSets(Element* world);
  void FieldChanged(Element* world, std::int32_t item);
  void CheckBoxClicked(Element* world, std::int32_t item);
  void PopupChosen(Element* world, std::int32_t item);
  void ColourChanged(Element* world, std::int32_t item);
  void SliderMoved(Element* world, std::int32_t slider);
  void TextureListChanged(Element* world);
  void AddTexture(Element* world);
  void DeleteTextures(Element* world);
  void ReplaceTextures(Element* world);
  void UpdateTextureButtons();

  std::int32_t worldId_ = 0;
  ListBox* textures_ = nullptr;
};

// Start-up: the instance, or none when it cannot be made (the program goes
// on without it, so the answer is always true).
bool CreateGlobalIlluminationDialog();
void DestroyGlobalIlluminationDialog();
DFWDialogGlobalIllumination* GlobalIlluminationDialog();
// Binds the dialog to the world, reloads it, brings it to the front and
// posts change 16 for the world.
void ShowGlobalIlluminationDialog(Element* world);
// Hides it and forgets the world.
void HideGlobalIlluminationDialog();
void GIDialogRefreshTextureList();
void GIDialogRebuild();
bool GIDialogShowsElement(const Element* element);
void GIDialogBind(Element* world);
void GIDialogUnbind();
// For the Edit menu's commands on the texture list.
bool GIDialogTextureListHasFocus();
std::vector<Atlas::ObjectNode*> GIDialogTextureSelection();
// Copies the selected textures to the clipboard.
void GIDialogCopyTextures();
// Only for kind 18: focuses the texture list.
void GIDialogSelectTextureList(std::int32_t kind);

// Maps dropped on the texture list become GI textures of the world; a drop
// that fails shows the error alert and leaves the world's maps as they
// were.  True when maps were added.
bool GITextureDrop(Element* world, const Atlas::ObjectNode* maps, Channel* channels = nullptr);
// The drop target of the dialog's texture list (the map lists' own, adding
// through GITextureDrop).
ListBoxDrop* GIDialogTextureDropTarget(DFWDialogGlobalIllumination* dialog);
