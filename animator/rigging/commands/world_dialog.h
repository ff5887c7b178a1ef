#pragma once
// The world dialog (layout 409): the background colour (check box 6,
// colour 7), the fog (check box 10, colour 11, curve 12, colour source 13,
// distances 14 and 15, amounts 16 and 17, the curve's preview 19), the
// factor 2500 (item 27), the world's three texture slots (lists 1024, 1030,
// 1036) and the project's glow layers (list 1044, the members of the
// selected one 1048).  Modeless, made hidden at start-up; every edit is one
// undo step.
#include <cstdint>
#include <memory>

#include "animator/rigging/commands/element_dialog_base.h"

struct Element;
class FWDrawContext;
class FWFogPreview;
class WorldTextureDrop;
namespace VideoImage {
class Vid_FileLocator;
}

class DFWDialogWorld : public RiggingElementDialog {
 public:
  enum Item : std::int32_t {
    kBackgroundOn = 6,
    kBackgroundColour = 7,
    kFogOn = 10,
    kFogColour = 11,
    kFogType = 12,
    kFogColourSource = 13,
    kFogStart = 14,
    kFogEnd = 15,
    kFogStartAmount = 16,
    kFogEndAmount = 17,
    kFogPreview = 19,
    kFactor = 27,
    kGlowNew = 42,
    kGlowDelete = 43,
    kMemberRemove = 46,
    kMemberAdd = 47,
    kGlowRadius = 49,
    kGlowIntensity = 50,
    kGlowList = 1044,
    kMemberList = 1048,
  };
  DFWDialogWorld();
  ~DFWDialogWorld() override;

  void Fill() override;

  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
  void FocusChanged(FWView* view) override;
  void DrawUserView(FWDrawContext* context, FWView* view) override;

  // What list 1044 and 1048 tell of the user's action (their notification
  // kinds: 1 checks, 4 selection, 5 rows moved, 6 double click).
  void GlowListEvent(std::int32_t event);
  void MemberListEvent(std::int32_t event);
  FWFogPreview* FogPreview() const { return preview_; }
  WorldTextureDrop* TextureDrop() const { return drop_.get(); }
  // The frame item (23, 29, 35) of the slot whose list last had the focus; 0
  // none.
  std::int32_t CurrentSlotFrame() const { return currentFrame_; }

  void FillTextureList(std::int32_t list);
  void FillGlowLayers();
  void FillGlowMembers();
  void RefreshGlowControls();

 private:
  void SlotCommand(std::int32_t item);
  void NewGlowLayer();
  void DeleteGlowLayers();
  void ReorderGlowLayers();
  void RenameGlowLayer();
  void AddMembers();
  void RemoveMembers();
  void SetGlowValue(std::int32_t item);
  void RedrawPreview();

  void SetOptionBit(std::uint32_t bit, bool on, std::int32_t secondChange);
  void SetColour(std::int32_t item, std::int32_t channel, std::uint32_t bit, std::int32_t check, std::int32_t secondChange);

  FWFogPreview* preview_ = nullptr;  // the window's view
  std::unique_ptr<WorldTextureDrop> drop_;
  std::int32_t currentFrame_ = 0;
  std::int32_t membersOf_ = 0;  // the id of the layer list 1048 shows
};

// The preview draws the curve of the fog type (any but 2, 3 and 4 the
// linear one), each scaled into the start and end amounts.
void WorldDialogSetFogCurve(FWFogPreview* preview, std::int16_t fogType);

bool WorldDialogCreate();
void WorldDialogDestroy();
DFWDialogWorld* WorldDialog();
void WorldDialogShow(Element* element);
void WorldDialogClose();
bool WorldDialogHasElement(const Element* element);
// A pending field edit goes to the element shown before; the drop target
// follows the dialog's element.
void WorldDialogSetElement(Element* element);
void WorldDialogForgetElement();
void WorldDialogUpdateTitle();
void WorldDialogRefresh();
// The editor slot the program's editor door opens the dialog by.
void WorldDialog_Install();

// Slots 1-3: map types 11, 19, 20; 0 for any other number.
std::int16_t WorldSlotMapType(std::int32_t slot);
// The current slot's number (1-3), 0 when none; with a flag, whether the
// world holds a map of the slot's type.
std::int32_t WorldDialogCurrentPage();
std::int32_t WorldDialogPageState(bool* holdsMaps);
// Makes the slot of the map type current, as the focus moving to its list.
void WorldDialogShowPage(std::int16_t mapType);
void WorldDialogCopyMaps();
// New maps of the images in a slot: the list's (0 or less: the current
// slot's; nothing without one); failures add what they could.
void WorldDialogAddImages(const VideoImage::Vid_FileLocator* files, std::int32_t count, std::int32_t list);
void WorldDialogRefreshTextures();
