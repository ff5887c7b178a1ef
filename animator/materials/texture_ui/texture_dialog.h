#pragma once
// The texture dialog (layout 404): the program's one modeless window that
// shows and edits one map record, the current map.  Made hidden at
// start-up, it only hides when closed.  Showing a map never changes it:
// values the record cannot hold as they are (a colour channel the image
// has no alpha for, an unset channel mode) are shown as they take effect,
// and the record changes only through an edit.  Each edit is one undo step
// (or a write through the value's channel when the value is animated) and
// posts the notices the views and the other dialogs follow.
#include <cstdint>

#include "animator/shell/tw_dialog.h"
#include "base/fw_rect.h"

struct Element;
struct MapRecord;
class FWView;
class FWEventHandler;
namespace Atlas {
struct ObjectNode;
}

constexpr std::int32_t kTextureDialogId = 404;

// What the dialog read of the map's image file.
struct TextureImageInfo {
  bool valid = false;
  FWRect rect;
  std::int16_t height = 0;
  std::int16_t width = 0;
  std::int16_t depth = 0;
  std::int16_t alphaDepth = 0;
  std::int32_t frameCount = 0;
  FWStr<255> format;
};

class DFWDialogTexture : public TWDialog {
 public:
  DFWDialogTexture();

  // Deselects the map and hides; the window stays.
  bool CanClose() override;
  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;

  // A map record, an element (whose map of the current map's type, else
  // its first map that can carry an image, becomes current) or null.
  void SelectMap(Atlas::ObjectNode* mapOrElement);
  void OpenForMap(MapRecord* map);
  void Refresh();
  // Every control from the current map.
  void UpdateControls();
  void UpdateSizeControls();
  void ReadImageInfo();
  void UpdateChannelControls();
  void UpdateAlphaModeItems();
  void UpdateEdgeModeControls();
  void UpdateOptionControls();
  void UpdateBumpControls();
  void UpdateHdrControls(bool hdrImage);
  void UpdateReferencePopup();
  void UpdateAdvancedControls();
  void UpdateDimming();
  void ShowRotation();
  void ShowChannelValue(MapRecord* map, std::int32_t role, const double* values);

  const TextureImageInfo& ImageInfo() const { return info_; }
  // The channel use the map takes effect with: 1 for a use of 2 or 3 on an
  // image without alpha, 3 for an unset one.
  std::int16_t EffectiveChannelUse(const MapRecord& map) const;

 private:
  void TextField(std::int32_t item);
  void Control(std::int32_t item);
  void NotifyBeforeControl(MapRecord& map, std::int32_t item);
  void EditSizeComponent(MapRecord& map, std::int32_t item);
  void ApplySizeLock(MapRecord& map, std::int32_t popup);
  void ChangeProjection(MapRecord& map, std::int32_t item);
  void ChangeAlignment(MapRecord& map);
  void ChangeReference(MapRecord& map);
  bool PickImageFile(MapRecord& map);
  void EditHdrSettings(MapRecord& map);
  void CropField(MapRecord& map, std::int32_t item);
  void ShowImageInfo(MapRecord& map);
  void ShowChannelUse(const MapRecord& map, std::int32_t group);

  TextureImageInfo info_;
  std::int32_t toolMode_ = 1;
  std::int32_t alignmentMode_ = 0;
};

// Start-up: false never ends it (a dialog that cannot be made stays none).
bool TextureDialog_Create();
// Shutdown: deletes the dialog.
void TextureDialog_Close();
DFWDialogTexture* TextureDialog();
MapRecord* TextureDialog_CurrentMap();
void TextureDialog_OpenForMap(MapRecord* map);
void TextureDialog_SelectMap(Atlas::ObjectNode* mapOrElement);
// Refills a visible dialog; nothing for a hidden one.
void TextureDialog_Refresh();
void TextureDialog_Hide();
void TextureDialog_UpdateTitle();
// A value a drag or another window changed: the field that shows it.
void TextureDialog_ChannelChanged(MapRecord* map, std::int32_t role, const double* values);
bool TextureDialog_IsCurrentMap(const Atlas::ObjectNode* object);
// Without a current map true only for null; else whether the element owns it.
bool TextureDialog_IsCurrentElement(const Element* element);
void TextureDialog_ForgetMap();
// The next refresh reloads the map's image (after undo restored a field).
void TextureDialog_RequestImageReload();
// The warning before a group map without its own geometry takes the
// reference geometry: shown until its check box is ticked, then not again
// until the program quits.
bool TextureDialog_ShowsReferenceWarning();
void TextureDialog_StopReferenceWarning();
