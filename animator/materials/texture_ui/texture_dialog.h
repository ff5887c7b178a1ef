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
#include <memory>

#include "animator/dialogs/image_preview_services.h"
#include "animator/materials/gi_dialog_services.h"
#include "animator/shell/tw_dialog.h"
#include "animator/views/crop_tracker.h"
#include "base/fw_rect.h"
#include "framework/resource_popup_menus.h"

struct Element;
struct MapRecord;
class FWView;
class FWEvent;
class FWEventHandler;
class FWDrawContext;
class DialogDrawEngine3D;
class DialogDrawTexel3D;
class DialogResizeTable;
class ImageBuffer;
class MapDialogDrawEngine3D;
class TexturePrimitive;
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

class DFWDialogTexture : public TWDialog, public PreviewImageOwner, public HDRIDialogOwner {
 public:
  DFWDialogTexture();
  ~DFWDialogTexture() override;

  // Deselects the map and hides; the window stays.
  bool CanClose() override;
  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
  void DrawUserView(FWDrawContext* context, FWView* view) override;
  bool DoWindowKey(FWEvent* event) override;
  bool Resized() override;
  void Relayout() override;
  void SetPreviewFlag(std::int32_t value) override;
  void SetPreviewMode(std::int32_t value) override;
  void SetPreviewAction(std::int32_t value) override;
  bool GetToolTip(FWPoint point, FWString& tip) override;
  bool DoControlContextClick(FWEventHandler* control) override;
  void DoIdle() override;
  // The image previewer's owner: where the thumbnails (index 0 view 9, 1
  // view 10) and, in that image view, the preview (use 1) draw.
  void InvalidatePreview();
  // A high-dynamic-range image is read through a cache that marks the
  // pixels beyond the map's HDR window in the window's colours.
  std::unique_ptr<VideoImage::Vid_Input> OpenInput(const VideoImage::Vid_FileLocator& source) override;
  // The picture is read: the image's measured range is kept for the HDR
  // settings and the preview takes the picture as its texture.
  void ImageReady(VideoImage::Vid_Input& input) override;
  bool NextArea(FWWindow*& window, FWRect& out, std::int32_t area, std::int32_t kind) override;
  bool WantsArea(std::int32_t kind, std::int32_t) override;
  // The previewer's picture for an image view kind: 0 none, 1 the map's
  // image, 2 its second image.
  std::int32_t ThumbnailArea(std::int32_t kind) const;
  // The HDR settings changed the window (or were cancelled): the previewer
  // reads the image again with the window as it is now.
  void HDRIOptionsChanged() override;
  // The lowest and highest values measured in the image the previewer read
  // last; false before a high-dynamic-range image was read.
  bool MeasuredRange(float* low, float* high) const;
  // Slider 128 while it moves: the preview shows the opacity, field 48 the value.
  bool DoControlTracking(FWEventHandler* control, FWEvent* event) override;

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

  // The preview (views 96, 97, 104 and 106 with buttons 1105, 1108, 1109).
  // The tool of the tool bar's cell at a window point: 1, 3, 10, 2, 11 or 0.
  std::int32_t ToolAt(FWPoint point);
  std::int32_t ToolMode() const { return toolMode_; }
  std::int32_t PreviewViewKind() const;
  // The 3-D preview of view 106; null before the dialog made it.
  DialogDrawEngine3D* PreviewEngine() const;
  std::uint32_t PreviewDisplayFlags() const;
  // Kind 9 or 10 (the thumbnails); asked again it goes back to the last
  // 3-D kind.  True when the kind changed.
  bool SetPreviewKind(std::int32_t kind);
  // A kind chosen from the view-kind menu.
  void ChooseViewKind(std::int32_t kind);
  // Tool 3 with Alt chooses the preview's background colour.
  void ToolBarClick(std::int32_t tool, std::uint32_t modifiers);
  // The preview's texture cut from the map's image by its crop; false when
  // there is no image, no texture or nothing to cut.
  bool BuildPreviewTexture(MapRecord& map);
  void RefreshPreviewTexture();
  void ReloadPreviewTexture();
  void UpdatePreviewTexel();
  // The preview framed anew around the owner and the gizmo.
  void UpdatePreviewView();
  void OpacityChanged();
  void ElementChanged(Element* element);
  void PlaceAdvancedBox(bool initial);
  // The crop frame of the image views from the map's crop.
  void UpdateCropFrame();
  const FWRect& PreviewImageRect() const { return previewImageRect_; }
  const FWRect& PreviewCropRect() const { return previewCrop_; }
  DialogDrawTexel3D* PreviewTexel() const { return texel_.get(); }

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
  void MakePreview();
  void MapChanged(MapRecord* map, bool ownerChanged);
  // The previewer shows the map's image, or nothing.
  void ShowPreviewImage(MapRecord* map);
  // The map's whole image: the previewer's picture once read, else the
  // image loaded here; null when there is none.
  const ImageBuffer* PreviewSourceImage(MapRecord& map);
  void RebindPreview();
  void PickPreviewBackground();
  void RedrawPreview();
  void DrawToolBar(FWDrawContext& context);
  std::int32_t ToolCellCount() const;
  bool PreviewControl(std::int32_t item);
  void ApplyViewKind(std::int32_t kind);
  void ForceFrontViewKind();
  void RelayoutPreview(bool redraw);
  // A press in view 106: the camera tools, else the tool mode's work.
  void PreviewMouseDown();
  void TrackFaceSelection(FWPoint at, std::uint32_t keys, std::uint32_t flags);
  void TrackPlacement(MapRecord& map, FWPoint at);
  // A press on the gizmo: its drag, written at the release in one step.
  void TrackGizmo(MapRecord& map, FWPoint at, std::uint32_t keys);
  // Image views: the crop frame dragged, one step at the release.
  void CropDrag(MapRecord& map, FWPoint at, std::uint32_t keys);
  // After a new crop: the texture, the views and the dialogs that show it.
  void CropChanged(MapRecord& map);

  TextureImageInfo info_;
  std::int32_t toolMode_ = 1;
  std::int32_t alignmentMode_ = 0;
  std::int32_t lastViewKind_ = 7;
  std::unique_ptr<MapDialogDrawEngine3D> preview_;
  std::unique_ptr<DialogDrawTexel3D> texel_;
  std::unique_ptr<TexturePrimitive> primitive_;
  std::unique_ptr<DialogResizeTable> resize_;
  std::unique_ptr<TWDialogImagePreview> imagePreview_;
  // The map's whole image as the preview loaded it.
  std::unique_ptr<ImageBuffer> previewImage_;
  bool measured_ = false;
  float measuredLow_ = 0, measuredHigh_ = 0;
  CropTracker crop_;
  FWRect previewCrop_;
  FWRect previewImageRect_;
  std::int32_t boxLeft_ = -1;
  std::int32_t boxAlternativeLeft_ = 0;
};

// The marks of the alignment menu (213): mode m from 1 to 4 marks item
// m - 1, mode 0 none.
class TextureAlignPopupModify : public FWMenuPopupPrep {
 public:
  explicit TextureAlignPopupModify(std::int32_t mode) : mode_(mode) {}
  void Prepare(FWPopupMenu* popup) override;

 private:
  std::int32_t mode_;
};

// The preview's display menu (244) with the face normals item of its own.
class TextureDisplayPopupModify : public FWMenuPopupPrep {
 public:
  explicit TextureDisplayPopupModify(bool faceNormals) : faceNormals_(faceNormals) {}
  void Prepare(FWPopupMenu* popup) override;

 private:
  bool faceNormals_;
};

// The map menu (215): the owner's maps that carry an image, a sub-menu for
// each run of one map type, the current map marked; commands are node ids.
class TextureActionPopupModify : public FWMenuPopupPrep {
 public:
  void Prepare(FWPopupMenu* popup) override;
};

// The part of the crop inside the loaded image buffer, from the map's image
// and crop rectangles: all of it when the crop is the whole image; false
// when nothing of it lies in the buffer or the image is empty.
bool PreviewTextureSource(const FWRect& image, const FWRect& crop, const FWRect& buffer, FWRect* source);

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
// The owner of the current map changed: the preview shows it anew.
void TextureDialog_ElementChanged(Element* element);
void TextureDialog_UpdatePreviewView();
// The warning before a group map without its own geometry takes the
// reference geometry: shown until its check box is ticked, then not again
// until the program quits.
bool TextureDialog_ShowsReferenceWarning();
void TextureDialog_StopReferenceWarning();
