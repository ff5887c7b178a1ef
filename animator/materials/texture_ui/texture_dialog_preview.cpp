// The texture dialog's preview: the owner drawn with the map's texture and
// its projection gizmo in the 3-D view kinds, the tool bar over it, the
// projection, display and action buttons beside it, and the texture the
// preview projects, cut from the map's image by its crop.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "animator/display/preview/dialog_preview.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/display/preview/texel_filter.h"
#include "animator/materials/maps/map_display_image.h"
#include "animator/materials/maps/map_face_fit.h"
#include "animator/materials/maps/map_render_codes.h"
#include "animator/materials/placement/texture_placement.h"
#include "animator/materials/texture_ui/map_dialog_operations.h"
#include "animator/materials/texture_ui/texture_dialog.h"
#include "animator/materials/texture_ui/texture_dialog_drags.h"
#include "animator/palettes/tools_palette_commands.h"
#include "animator/materials/texture_ui/texture_dialog_support.h"
#include "animator/materials/texture_ui/texture_gizmo_preview.h"
#include "animator/materials/texture_ui/texture_gizmos.h"
#include "animator/display/drawing/region.h"
#include "animator/media/vid_cache.h"
#include "animator/media/vid_cache_registry.h"
#include "animator/media/vid_engine.h"
#include "animator/media/vid_load_image.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/palettes/modifier_key_state.h"
#include "animator/materials/maps/map_record_names.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/shell/element_editor_services.h"
#include "base/object_list.h"
#include "framework/op_menu.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/map_record_fields.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/groups/model_dialog.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/crop_tracker.h"
#include "animator/views/view_mouse_tracking.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_texture.h"
#include "base/string_lists.h"
#include "animator/dialogs/frame_questions.h"
#include "framework/controls/color_picker.h"
#include "framework/controls/control_access.h"
#include "framework/controls/icon_buttons.h"
#include "framework/controls/radio_button_set.h"
#include "framework/draw/image_buffer.h"
#include "framework/event.h"
#include "framework/icon_cache.h"
#include "framework/platform_utilities.h"
#include "framework/popup_menu.h"
#include "framework/resource_popup_menus.h"
#include "framework/view_manager.h"
#include "framework/window.h"

using namespace texture_dialog;

namespace {

// The prompt of the background colour.
constexpr std::int16_t kPreviewPrompts = 25106, kBackgroundPrompt = 56;
// Item ids of the views this code draws into or hit-tests itself. MakePreview marks these four
// with user flag 1, and DrawUserView switches on the same ids, so a view added here needs a place
// in both.
constexpr std::int32_t kPreviewArea = 106, kToolBar = 104, kFirstThumbnail = 96, kSecondThumbnail = 97;
constexpr std::int32_t kProjectionButton = 1105, kDisplayButton = 1108, kActionButton = 1109;
constexpr std::int32_t kViewKindMenu = kPreviewProjectionMenu, kAlignMenu = 213;
constexpr std::int16_t kTips = 25602;
constexpr std::int32_t kCellWidth = 32;
// The display menu's own command: flips display flag bit 2.
constexpr std::int32_t kDisplayExtra = 0xFFFF;
constexpr std::int16_t kDisplayExtraText = 25208;
constexpr std::int32_t kMapMenu = 215;
constexpr std::uint32_t kSubMenuOption = 130, kItemEnabled = 2;
constexpr std::uint32_t kAlt = 1u << 0, kShift = 1u << 1, kControl = 1u << 2;
constexpr std::int32_t kUndoCropRect = 170, kOpacitySlider = 128;
// The longest side the preview's copy of the image keeps.
constexpr int kPreviewImageSide = 512;
// The id the previewer's image caches are held under.
constexpr std::uint32_t kPreviewCacheUser = 0x54584447;  // 'TXDG'

// One cell of the tool bar: the command ToolBarClick receives, the icon at rest, the icon while
// the tool is the current mode, and the index of its tip text. Tools 10 and 11 repeat one icon in
// both fields, so their cells look the same whether or not they are current.
struct ToolCell {
  std::int32_t tool, icon, selectedIcon, tip;
};
// From the bar's left edge; the fifth is absent for role-4 maps.
constexpr ToolCell kCells[] = {{1, 2570, 2571, 4}, {3, 2560, 2561, 5}, {10, 2550, 2550, 6},
                               {2, 2540, 2541, 7}, {11, 2580, 2580, 9}};

// Kinds 1 to 7 go through the 3-D engine. Kinds 9 and 10 show the first and second picture in the
// large area, and they take the branches with the crop frame instead of the gizmo.
bool Is3DKind(std::int32_t kind) { return kind >= 1 && kind <= 7; }


// The element the preview shows the map on.
Element* PreviewOwner(const MapRecord& m) { return m.owner; }

// The map's flag word the preview is bound and drawn with: the map flags,
// or bit 1 alone for maps drawn without the owner's geometry settings.
std::uint32_t PreviewFlags(const MapRecord& m) {
  // True for a camera's map with projection 6, or for a camera's shader map whose type lies
  // outside 21 to 23. A shader map of type 20 therefore qualifies under any projection, while one
  // of type 22 qualifies only with projection 6.
  const bool cameraRendered = OwnerKind(m) == kKindCamera &&
                              (m.projection == 6 || (IsShaderMap(m) && !(m.mapType >= 21 && m.mapType <= 23)));
  // The same word must go to SetSubject, ComputeBounds and the drawing calls, since it selects
  // what the engine binds and draws. That is why callers ask this function again instead of
  // reading mapFlags directly.
  return m.role == 2 || cameraRendered ? 1u << 1 : m.mapFlags;
}

// Accepts a null map and answers false, so callers can pass the dialog's current map unchecked.
bool RotatedFlatOnFrame(const MapRecord* m) {
  return m && IsRotatedFlat(*m) && (OwnerKind(*m) == kKindCamera || OwnerKind(*m) == kKindLight);
}

// Keeps the gizmo drawn while the preview's camera moves.
class TexturePreviewAction : public DialogDrawView::Action {
 public:
  explicit TexturePreviewAction(TexturePrimitive* primitive) : primitive_(primitive) {}
  void Draw(DialogDrawView* view) override { TexturePrimitiveDraw(view, primitive_); }

 private:
  // Borrowed from the dialog's primitive_, and null when the map has no gizmo. The action objects
  // are locals of a single paint or drag, so the pointer must not be kept beyond that: MapChanged
  // replaces the primitive.
  TexturePrimitive* primitive_;
};

}  // namespace

// Asks the modifier key service when one is installed and falls back to the plain keyboard state
// otherwise. The result is tested against kAlt, kShift and kControl, which are bits 0, 1 and 2.
std::uint32_t texture_dialog::HeldKeys() {
  ModifierKeyServices* keys = ModifierKeys::Get();
  return keys ? keys->GetModifierKeyState() : GetModifierKeyState();
}

void TextureAlignPopupModify::Prepare(FWPopupMenu* popup) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  if (!menu) return;
  // Alignment modes count from 1 and menu items from 0, so mode 3 checks item 2. The other items
  // among the first four are cleared in the same pass, which leaves at most one mark.
  for (std::int32_t i = 0; i < 4 && i < menu->CountItems(); ++i) menu->SetItemChecked(i, i == mode_ - 1);
}

void TextureDisplayPopupModify::Prepare(FWPopupMenu* popup) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  FWUserOp* item = AppendPreviewMenuItem(menu, 3, kDisplayExtra);
  // No item comes back when it could not be appended, for instance with no menu to append to; the
  // menu then opens without the extra command.
  if (!item) return;
  FWStr<255> text;
  GetIndStringToFWString(text, kDisplayExtraText, 1);
  item->SetText(text);
  item->flags = kItemEnabled | (faceNormals_ ? kOpChecked : 0u);
}

void TextureActionPopupModify::Prepare(FWPopupMenu* popup) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  MapRecord* current = TextureDialog_CurrentMap();
  // Without a usable current map, the menu keeps its resource contents. Role-4 maps are left out
  // here just as ToolCellCount hides the cell that opens this menu.
  if (!menu || !current || current->role == 4 || !current->owner) return;
  try {
    FWOpMenu* sub = nullptr;
    std::int16_t lastType = -1;
    for (Atlas::ObjectNode* n = Element_GetTextureMaps(current->owner); n; n = Atlas::ObjectNodeNext(n)) {
      // The owner's list can hold nodes of other kinds, so the kind is checked before the cast to
      // MapRecord.
      if (Atlas::ObjectNodeKind(n) != kObjectTextureMap) continue;
      auto* m = static_cast<MapRecord*>(n);
      if (!MapCanCarryImage(*m)) continue;
      // Only neighbours are grouped. Maps of types A, A, B, A in list order give three sub-menus,
      // the last one again titled for A. The test on sub makes the first usable map open a
      // sub-menu whatever its type is.
      if (!sub || m->mapType != lastType) {
        // Maps of one type side by side share a sub-menu.
        if (!sub && menu->CountItems() > 0) menu->DeleteItem(0);
        FWStr<255> title;
        MapRecordTypeName(title, m);
        sub = new FWOpMenu(title, 0, kSubMenuOption);
        menu->AppendItem(sub);
        lastType = m->mapType;
      }
      FWStr<255> name;
      m->imageFile.GetDisplayName(name);
      // The item's command is the map's node id, which ToolBarClick looks up again in the owner's
      // list after the menu closes. No pointer to the map passes through the menu.
      sub->AppendItem(new FWOpItem(name, Atlas::ObjectNodeID(m), m == current ? kItemEnabled | kOpChecked : kItemEnabled));
    }
  } catch (...) {
  }
}

// The dialog's engine: a rotated flat map of a camera or light is framed
// by the owner's frame, not the owner's geometry.
class MapDialogDrawEngine3D : public DialogDrawEngine3D {
 public:
  using DialogDrawEngine3D::DialogDrawEngine3D;
  // The frame box is centred on the origin and flat in z: a frame 4 wide and 3 high gives -2 to 2
  // by -1.5 to 1.5 at z 0. When the owner has no frame aspect to offer, the geometry bounds of the
  // base class are used.
  bool ComputeBounds(RegionBox* region, std::uint32_t mask) override {
    const MapRecord* m = TextureDialog_CurrentMap();
    double width = 0, height = 0;
    if (RotatedFlatOnFrame(m) && ElementFrameAspect(m->owner, &width, &height)) {
      RegionSetBox(region, -width / 2, -height / 2, 0, width / 2, height / 2, 0);
      return true;
    }
    return DialogDrawEngine3D::ComputeBounds(region, mask);
  }
  // A camera's or light's frame map, drawn shaded, shows the frame's edges.
  bool Draw(std::uint32_t mask) override {
    const bool drawn = DialogDrawEngine3D::Draw(mask);
    const MapRecord* m = TextureDialog_CurrentMap();
    const std::int32_t kind = SubjectKind();
    // The edges go over a finished base drawing, so they are skipped when that drawing reports
    // false. The kind tested is that of the engine's bound subject, not of the current map's
    // owner.
    if (drawn && drawStyle > 6 && m && IsRotatedFlat(*m) && (kind == kKindCamera || kind == kKindLight)) {
      RegionBox box;
      ComputeBounds(&box, mask);
      DrawBoundsOverlay(box);
    }
    return drawn;
  }
  // A rotated flat map's normals are a tenth of its frame's radius.
  double GetHandleScale(Element* element, std::uint32_t mask) override {
    const MapRecord* m = TextureDialog_CurrentMap();
    if (!m || !IsRotatedFlat(*m)) return DialogDrawEngine3D::GetHandleScale(element, mask);
    RegionBox box;
    ComputeBounds(&box, mask);
    return RegionGetRadius(box) / 10;
  }
};

// Carries a rectangle from one coordinate frame to another, edge by edge. The crop code uses it
// both ways, between image pixels and the fitted picture in the preview. Results are rounded and
// clamped, so going there and back need not return the same pixels.
FWRect MapRectBetween(const FWRect& r, const FWRect& from, const FWRect& to) {
  auto along = [](int x, int fromLo, int fromSize, int toLo, int toSize) {
    // With a source span from 100 and 200 long and a target from 0 and 1000 long, x 150 maps to 50
    // * 1000 / 200 = 250. An empty source span sends everything to the target's low edge, which
    // also avoids the division by zero.
    const int mapped = fromSize > 0 ? toLo + int(std::lround(double(x - fromLo) * toSize / fromSize)) : toLo;
    return std::clamp(mapped, toLo, toLo + toSize);
  };
  return FWRect(along(r.left, from.left, from.Width(), to.left, to.Width()),
                along(r.top, from.top, from.Height(), to.top, to.Height()),
                along(r.right, from.left, from.Width(), to.left, to.Width()),
                along(r.bottom, from.top, from.Height(), to.top, to.Height()));
}

// Finds the part of the loaded picture that the crop covers. The buffer may be smaller than the
// image, so the crop, given in image pixels, is scaled first. False means there is nothing to cut,
// and source is then left untouched.
bool PreviewTextureSource(const FWRect& image, const FWRect& crop, const FWRect& buffer, FWRect* source) {
  if (buffer.Width() <= 0 || buffer.Height() <= 0) return false;
  if (crop == image) {
    *source = buffer;
    return true;
  }
  if (image.Width() <= 0 || image.Height() <= 0) return false;
  // One scale serves both axes: the mean of the two ratios, which can differ slightly once the
  // loaded size has been rounded to whole pixels. A 1000 by 500 image loaded as 512 by 256 gives
  // 0.512 for both.
  const double s = (double(buffer.Width()) / image.Width() + double(buffer.Height()) / image.Height()) / 2;
  auto round = [](double v) { return std::int32_t(std::floor(v + 0.5)); };
  std::int32_t left = round(buffer.left + s * (crop.left - image.left));
  // Right and bottom are measured back from the buffer's far edges, so a crop edge lying on the
  // image's edge lands exactly on the buffer's edge despite rounding. With scale 0.512, a crop
  // from 250 to 750 of 1000 gives left 128 and right 512 - 128 = 384.
  std::int32_t right = round(buffer.right - s * (image.right - crop.right));
  std::int32_t top = round(buffer.top + s * (crop.top - image.top));
  std::int32_t bottom = round(buffer.bottom - s * (image.bottom - crop.bottom));
  // Never outside what was loaded.
  left = std::max<std::int32_t>(left, buffer.left), top = std::max<std::int32_t>(top, buffer.top);
  right = std::min<std::int32_t>(right, buffer.right), bottom = std::min<std::int32_t>(bottom, buffer.bottom);
  // A thin crop can round to no pixels at all in a reduced buffer; that counts as no source.
  if (left >= right || top >= bottom) return false;
  *source = FWRect(left, top, right, bottom);
  return true;
}

DFWDialogTexture::DFWDialogTexture() : TWDialog(kTextureDialogId, 0) {
  // The layout must exist before anything below runs, because the radio set, the item frames and
  // the buttons are all looked up by item id.
  if (!CreateFromLayout()) throw std::bad_alloc();
  // Choosing the custom alignment again reopens its dialog.
  if (auto* radio = FWFindControl<RadioButtonSet>(this, 126)) radio->SetAlwaysNotify(true);
  MakePreview();
  SaveBounds();
}

// Builds the engine, the texel holder, the resize table and the image preview, in that order. The
// preview area's frame is read once the window is laid out, and the engine is given it at
// construction.
void DFWDialogTexture::MakePreview() {
  // The window's drawing reaches DrawUserView only for views marked so.
  for (std::int32_t id : {kPreviewArea, kToolBar, kFirstThumbnail, kSecondThumbnail})
    if (FWView* v = ViewMngr().FindViewById(id)) v->SetUserFlag(1);
  MakeProjectionButton(this, 105, kProjectionButton, false);
  MakeIconPushButton(this, 109, kActionButton, 4002, 3002, false);
  MakeIconPushButton(this, 108, kDisplayButton, 4006, 3006, false);
  const FWRect area = FWItemFrame(this, kPreviewArea);
  preview_ = std::make_unique<MapDialogDrawEngine3D>(this, area);
  preview_->SetDisplayFlag(0, true);
  // Starts equal to the engine's kind, so SetPreviewKind has a valid 3-D kind to go back to before
  // the user has changed the view.
  lastViewKind_ = preview_->viewKind;
  texel_ = std::make_unique<DialogDrawTexel3D>();
  SetPreviewRect(area);
  resize_ = std::make_unique<DialogResizeTable>(this);
  resize_->AddControl(kPreviewArea, kResizeStretch, kResizeHorizontal | kResizeVertical);
  if (ImagePreviewServices* previews = ImagePreviews::Get()) {
    // On failure imagePreview_ stays null, which the rest of the dialog allows for: drawing skips
    // the pictures and PreviewSourceImage loads the image by itself.
    try {
      imagePreview_ = previews->NewImagePreview(*this);
    } catch (...) {
      // The image views show the crop frame alone.
    }
  }
}

void DFWDialogTexture::ShowPreviewImage(MapRecord* map) {
  // A range measured on the previous image must not be reported for the next one. MeasuredRange
  // answers false until ImageReady has measured again.
  measured_ = false;
  // The cache of the image shown before goes with it.
  VideoImage::Vid_CacheRelease(nullptr, nullptr, kPreviewCacheUser);
  if (!imagePreview_) return;
  if (map && MapRecordHasImageFile(map) && map->imageFile.Exists()) imagePreview_->SetSource(&map->imageFile);
  else imagePreview_->Clear();
}

// Opens the input as the base class does, then for dynamic images attaches a cache with the map's
// low and high markers. A failure to attach the cache is not a failure to open: the plain input is
// still returned and the image shows without markers.
std::unique_ptr<VideoImage::Vid_Input> DFWDialogTexture::OpenInput(const VideoImage::Vid_FileLocator& source) {
  std::unique_ptr<VideoImage::Vid_Input> input = PreviewImageOwner::OpenInput(source);
  MapRecord* m = TextureDialog_CurrentMap();
  if (!input || !m || !input->IsDynamic()) return input;
  VideoImage::Vid_FileLocator file = source;
  if (!input->UseCache(file, 1, kPreviewCacheUser, false, false)) return input;
  if (VideoImage::Vid_Cache* range = input->GetCache()) {
    // The window as it is now, without writing animated values into the map.
    const MapHDRSettings& h = m->hdr;
    // Current gives the channel's present value or the stored one as its base, and the result goes
    // to the cache alone. The map's own low and high fields are only read.
    range->SetMarkers(float(Current(*m, h.low.channel, h.low.value)), float(Current(*m, h.high.channel, h.high.value)),
                      h.low.colour, h.high.colour);
  }
  return input;
}

// Either pointer may be null when the caller wants just one end of the range. On false neither is
// written.
bool DFWDialogTexture::MeasuredRange(float* low, float* high) const {
  if (!measured_) return false;
  if (low) *low = measuredLow_;
  if (high) *high = measuredHigh_;
  return true;
}

void DFWDialogTexture::HDRIOptionsChanged() {
  MapRecord* m = TextureDialog_CurrentMap();
  // The same image: its cache and measured range stay.
  if (imagePreview_ && m && MapRecordHasImageFile(m) && m->imageFile.Exists()) imagePreview_->SetSource(&m->imageFile);
}

// Translates a picture view kind, 9 or 10, into the area number DrawArea expects, with 0 for
// nothing to show. A shader map needs its main image for both pictures; for other maps the second
// picture is offered when there is an alternate file or a main image.
std::int32_t DFWDialogTexture::ThumbnailArea(std::int32_t kind) const {
  MapRecord* m = TextureDialog_CurrentMap();
  if (!m) return 0;
  const bool image = MapRecordHasImageFile(m);
  if (IsShaderMap(*m)) return image ? (kind == 9 ? 1 : 2) : 0;
  if (kind == 9) return image ? 1 : 0;
  return MapRecordHasAltFile(m) || image ? 2 : 0;
}

void DFWDialogTexture::InvalidatePreview() {
  for (std::int32_t id : {kFirstThumbnail, kSecondThumbnail, kPreviewArea}) Dialog_InvalidateControl(this, id);
}

// Called when the image preview has its picture. It notes the measured range, invalidates the
// picture views, and then rebinds the subject and builds the texture, because PreviewSourceImage
// can deliver pixels from this point on.
void DFWDialogTexture::ImageReady(VideoImage::Vid_Input& input) {
  MapRecord* m = TextureDialog_CurrentMap();
  if (VideoImage::Vid_Cache* range = m ? input.GetCache() : nullptr) {
    // Kept here, not in the map: showing a map changes nothing.  The HDR
    // settings take the range when they open.
    measured_ = range->GetRange(measuredLow_, measuredHigh_);
    m->hdr.highRange = input.IsDynamic();
    // Shader maps are left out of the update of the dialog's HDR controls, although the flag
    // itself is set for them too.
    if (!IsShaderMap(*m)) UpdateHdrControls(m->hdr.highRange != 0);
  }
  InvalidatePreview();
  if (!m) return;
  // The subject is bound before the texture is reloaded, so the redraw at the end of
  // ReloadPreviewTexture already shows the current owner and flags.
  RebindPreview();
  ReloadPreviewTexture();
}

// Area 0 of a kind is its thumbnail, area 1 the large view while it shows
// that kind's picture.
bool DFWDialogTexture::NextArea(FWWindow*& window, FWRect& out, std::int32_t area, std::int32_t kind) {
  const std::int32_t use = area, index = kind;
  if ((index != 0 && index != 1) || (use != 0 && use != 1)) return false;
  std::int32_t id = index == 0 ? kFirstThumbnail : kSecondThumbnail;
  if (use == 1) {
    if (PreviewViewKind() != 9 + index) return false;
    id = kPreviewArea;
  }
  FWView* v = ViewMngr().FindViewById(id);
  if (!v || !Dialog_IsControlShown(this, id)) return false;
  window = this;
  out = v->GetFrame();
  // The same one-pixel inset as in DrawUserView; the two must agree, or the picture would be
  // placed differently depending on who draws it.
  out.Inflate(-1);
  return true;
}

bool DFWDialogTexture::WantsArea(std::int32_t, std::int32_t) { return TextureDialog_CurrentMap() != nullptr; }

void DFWDialogTexture::DoIdle() {
  TWDialog::DoIdle();
  if (!IsVisible()) return;
  if (imagePreview_) imagePreview_->Idle();
  // A frame drawn in time slices goes on at idle time until it is whole:
  // each painting of the preview draws the next slice.
  if (preview_ && Is3DKind(preview_->viewKind) && TextureDialog_CurrentMap() && !preview_->IsDrawingComplete())
    Dialog_InvalidateControl(this, kPreviewArea);
}

// Teardown is explicit because its order matters: the engine lets go of the texel, then the engine
// is destroyed, then the image preview, and last the cache entries held under this dialog's id are
// released.
DFWDialogTexture::~DFWDialogTexture() {
  // The engine goes first: it refers to the texel holder to the end.
  if (preview_) preview_->ReleaseTexel();
  preview_.reset();
  imagePreview_.reset();
  VideoImage::Vid_CacheRelease(nullptr, nullptr, kPreviewCacheUser);
}

std::int32_t DFWDialogTexture::PreviewViewKind() const { return preview_ ? preview_->viewKind : 0; }
DialogDrawEngine3D* DFWDialogTexture::PreviewEngine() const { return preview_.get(); }
std::uint32_t DFWDialogTexture::PreviewDisplayFlags() const { return preview_ ? preview_->displayFlags : 0; }

// Called when the dialog turns to another map, or to none. The old texel is detached first, so the
// old map's picture is not projected with the new map's settings. The gizmo is rebuilt each time,
// but the subject is rebound here only if the owner differs.
void DFWDialogTexture::MapChanged(MapRecord* map, bool ownerChanged) {
  ShowPreviewImage(map);
  if (!preview_) return;
  preview_->ReleaseTexel();
  primitive_ = map ? TexturePrimitiveFactory(map) : nullptr;
  if (!map) {
    // With no map there is no owner to show and no flag word to ask for, so the engine gets a null
    // subject with bit 1 and is redrawn at once to clear the old picture.
    preview_->SetSubject(nullptr, 1u << 1);
    preview_->Redraw();
    return;
  }
  if (ownerChanged) preview_->SetSubject(PreviewOwner(*map), PreviewFlags(*map));
}

void DFWDialogTexture::RebindPreview() {
  MapRecord* m = TextureDialog_CurrentMap();
  if (preview_ && m) preview_->SetSubject(PreviewOwner(*m), PreviewFlags(*m));
}

void DFWDialogTexture::RedrawPreview() {
  if (!preview_) return;
  // Drawing may be spread over several paintings, so an unfinished frame has to be restarted
  // first; otherwise the remaining slices would continue from the old state.
  preview_->RestartDrawing();
  preview_->Redraw();
}

// Paints the views that MakePreview marked. The large area has two forms: a 3-D kind goes through
// the engine with the gizmo, while a picture kind draws the image and then the crop frame, which
// must come last to lie on top.
void DFWDialogTexture::DrawUserView(FWDrawContext* context, FWView* view) {
  if (!view) return;
  switch (view->GetItemId()) {
    case kToolBar: if (context) DrawToolBar(*context); return;
    case kFirstThumbnail: case kSecondThumbnail: {
      FWRect r = view->GetFrame();
      r.Inflate(-1);
      if (imagePreview_) imagePreview_->DrawArea(context, r, ThumbnailArea(view->GetItemId() == kFirstThumbnail ? 9 : 10));
      return;
    }
    case kPreviewArea: {
      MapRecord* m = TextureDialog_CurrentMap();
      if (!m || !preview_) return;
      if (!Is3DKind(preview_->viewKind)) {
        if (!MapRecordHasImageFile(m)) return;
        FWRect r = view->GetFrame();
        r.Inflate(-1);
        if (imagePreview_) imagePreview_->DrawArea(context, r, ThumbnailArea(preview_->viewKind));
        crop_.Draw(context);
        return;
      }
      // The gizmo over the frame.
      TexturePreviewAction gizmo(primitive_.get());
      preview_->DrawAndShow(PreviewFlags(*m), &gizmo);
      return;
    }
    default: return;
  }
}

void DFWDialogTexture::DrawToolBar(FWDrawContext& context) {
  const FWRect bar = FWItemFrame(this, kToolBar);
  const std::int32_t cells = ToolCellCount();
  for (std::int32_t i = 0; i < cells; ++i) {
    const ToolCell& c = kCells[i];
    // Cells lie side by side from the bar's left edge: cell 2 covers bar.left + 64 to bar.left +
    // 96. ToolAt repeats this arithmetic, so the two have to change together.
    const FWRect cell(bar.left + i * kCellWidth, bar.top, bar.left + (i + 1) * kCellWidth, bar.bottom);
    DrawColorIcon(toolMode_ == c.tool ? c.selectedIcon : c.icon, context, cell);
  }
}

std::int32_t DFWDialogTexture::ToolCellCount() const {
  const MapRecord* m = TextureDialog_CurrentMap();
  return m && m->role == 4 ? 4 : 5;
}

std::int32_t DFWDialogTexture::ToolAt(FWPoint point) {
  const FWRect bar = FWItemFrame(this, kToolBar);
  for (std::int32_t i = 0; i < ToolCellCount(); ++i) {
    const std::int32_t left = bar.left + i * kCellWidth, right = left + kCellWidth;
    // The comparisons are strict, so a point exactly on a cell's border hits no tool. The result
    // is the tool number, not the cell index, and 0 means none.
    if (point.h > left && point.h < right && point.v > bar.top && point.v < bar.bottom) return kCells[i].tool;
  }
  return 0;
}

// The three buttons are tried before the tool bar, and item 0 means there is no tip here, which
// leaves the string unchanged.
bool DFWDialogTexture::GetToolTip(FWPoint point, FWString& tip) {
  std::int16_t item = 0;
  auto over = [&](std::int32_t id) {
    FWView* v = ViewMngr().FindViewById(id);
    const FWRect f = v ? v->GetFrame() : FWRect();
    return v && point.h >= f.left && point.h < f.right && point.v >= f.top && point.v < f.bottom;
  };
  if (over(kProjectionButton)) {
    item = 1;
  } else if (over(kDisplayButton)) {
    item = 3;
  } else if (over(kActionButton)) {
    item = 2;
  } else if (const std::int32_t tool = ToolAt(point)) {
    for (const ToolCell& c : kCells)
      if (c.tool == tool) item = std::int16_t(c.tip);
    // With Alt held, tool 11 opens the owner's editor instead of the map menu, so it shows tip 8
    // in place of its usual tip 9.
    if (tool == 11 && (HeldKeys() & kAlt)) item = 8;
  }
  if (!item) return false;
  GetIndStringToFWString(tip, kTips, item);
  return true;
}

// Handles plain keys while a 3-D kind is shown: R and T go to the tools palette, and the four
// codes tested further down refit the view. False leaves the key to others, as happens with
// Control held, with no map, or in a picture view.
bool DFWDialogTexture::DoWindowKey(FWEvent* event) {
  if (!event || event->IsControlDown() || !preview_ || !TextureDialog_CurrentMap()) return false;
  if (!Is3DKind(preview_->viewKind)) return false;
  const int c = event->message & 0xff;
  if (c == 'R' || c == 'r' || c == 'T' || c == 't') {
    if (c == 'R' || c == 'r') ToolsPaletteRestoreTool();
    else ToolsPaletteCancelDrag();
    return true;
  }
  if (c != 1 && c != '=' && c != '[' && c != ']') return false;
  FitView(preview_.get());
  Dialog_InvalidateControl(this, kToolBar);
  Dialog_InvalidateControl(this, kPreviewArea);
  return true;
}

void DFWDialogTexture::RelayoutPreview(bool redraw) {
  if (!resize_ || !preview_) return;
  // The controls are moved first, because the frame read next must already be the preview area's
  // new one. That frame goes to the engine as well as to the dialog's own preview rectangle.
  resize_->Apply(GetContentRect());
  const FWRect area = FWItemFrame(this, kPreviewArea);
  MapRecord* m = TextureDialog_CurrentMap();
  preview_->SetFrame(area, redraw, m ? PreviewFlags(*m) : 0);
  SetPreviewRect(area);
}

bool DFWDialogTexture::Resized() {
  RelayoutPreview(false);
  Dialog_InvalidateControl(this, kPreviewArea);
  InvalidateRect(nullptr);
  return false;
}

void DFWDialogTexture::Relayout() { RelayoutPreview(true); }

void DFWDialogTexture::SetPreviewFlag(std::int32_t value) {
  if (!preview_) return;
  preview_->SetDisplayFlag(0, value != 0);
  RedrawPreview();
}

void DFWDialogTexture::SetPreviewMode(std::int32_t value) {
  if (!preview_) return;
  preview_->drawStyle = value;
  RedrawPreview();
}

void DFWDialogTexture::SetPreviewAction(std::int32_t value) {
  if (!preview_) return;
  SetEngineKind(preview_.get(), value);
  RedrawPreview();
}

// Sets the kind, tells the engine, and brings the projection button into line. It neither repaints
// nor reloads the texture; callers that need those do them afterwards.
void DFWDialogTexture::ApplyViewKind(std::int32_t kind) {
  if (!preview_) return;
  preview_->viewKind = kind;
  preview_->ViewKindChanged();
  DialogPreview_SyncProjectionButton(preview_.get(), kProjectionButton);
}

// Switches to a kind, or back again if it is already shown. From kind 5, a click on the first
// thumbnail gives 9 and remembers 5; a second click returns to 5. Going from 9 to 10 keeps the
// remembered 5, since only 3-D kinds are recorded.
bool DFWDialogTexture::SetPreviewKind(std::int32_t kind) {
  if (!preview_) return false;
  std::int32_t next = kind;
  if (preview_->viewKind == kind) {
    // The remembered kind is the one already shown, so there is nowhere to go back to; false tells
    // the caller that nothing changed.
    if (lastViewKind_ == kind) return false;
    next = lastViewKind_;
  } else if (Is3DKind(preview_->viewKind)) {
    lastViewKind_ = preview_->viewKind;
  }
  ApplyViewKind(next);
  if (Is3DKind(next)) {
    RebindPreview();
    ReloadPreviewTexture();
  }
  Dialog_InvalidateControl(this, kPreviewArea);
  return true;
}

// Takes the projection menu's answer, where 0 or less means nothing was chosen. For a rotated flat
// map, kind 2 becomes 5, while 9 and 10 pass unchanged.
void DFWDialogTexture::ChooseViewKind(std::int32_t chosen) {
  MapRecord* m = TextureDialog_CurrentMap();
  if (!preview_ || chosen <= 0) return;
  // A rotated flat map is seen from the front or as its image only.
  if (m && IsRotatedFlat(*m) && chosen != 5 && chosen != 9 && chosen != 10) chosen = 5;
  if (chosen == preview_->viewKind) return;
  ApplyViewKind(chosen);
  // The texture is reloaded only when the holder has no image yet; an existing one can be
  // projected in the new view as it is.
  if (Is3DKind(chosen) && !texel_->HasImage()) ReloadPreviewTexture();
  Dialog_InvalidateControl(this, kPreviewArea);
}

void DFWDialogTexture::ForceFrontViewKind() {
  MapRecord* m = TextureDialog_CurrentMap();
  // Stricter than ChooseViewKind: the picture kinds 9 and 10 are also turned into 5 here.
  if (preview_ && m && IsRotatedFlat(*m) && preview_->viewKind != 5) ApplyViewKind(5);
}

// Runs the action behind a clicked item and reports whether the item was one of its own. Mouse
// position and keys are read once at the start, before a menu or drag can let them change.
bool DFWDialogTexture::PreviewControl(std::int32_t item) {
  MapRecord* m = TextureDialog_CurrentMap();
  if (!preview_ || !m) return false;
  FWPoint at;
  FWGetGlobalMouse(at);
  GlobalToLocal(at);
  const std::uint32_t keys = HeldKeys();
  switch (item) {
    case kFirstThumbnail: SetPreviewKind(9); return true;
    case kSecondThumbnail: SetPreviewKind(10); return true;
    case kProjectionButton: {
      const FWRect r = FWItemFrame(this, kProjectionButton);
      FWPoint below(r.bottom, r.left);
      LocalToGlobal(below);
      ChooseViewKind(FWPopUpMenuResourceAt(kViewKindMenu, preview_->viewKind, preview_->viewKind, &below) & 0xffff);
      return true;
    }
    case kDisplayButton: {
      const FWRect r = FWItemFrame(this, kDisplayButton);
      FWPoint below(r.bottom, r.left);
      LocalToGlobal(below);
      // Remembered so that a change of engine made through the menu can be noticed afterwards.
      // Only then does the texture need its display settings applied again; other commands get by
      // with the repaint.
      const std::int32_t engine = preview_->engineKind;
      TextureDisplayPopupModify extra(preview_->displayFlags >> 2 & 1u);
      const std::int32_t command = ShowPreviewMenuWithClient(preview_.get(), below, &extra);
      // The appended command is not one of the shared preview menu's own, so its flag is flipped
      // here. The bit is read again after the menu closes, and the drawing restarts with the new
      // value.
      if (command == kDisplayExtra) {
        preview_->SetDisplayFlag(2, !(preview_->displayFlags >> 2 & 1u));
        RedrawPreview();
      }
      Dialog_InvalidateControl(this, kPreviewArea);
      if (preview_->engineKind != engine) RefreshPreviewTexture();
      return true;
    }
    case kActionButton: {
      TexturePreviewAction action(primitive_.get());
      // Alt makes the button fit the view in one step; without it the press begins a zoom drag,
      // during which the action keeps the gizmo painted.
      if (keys & kAlt) FitView(preview_.get());
      else ZoomDrag(preview_.get(), at, &action, PreviewFlags(*m));
      Dialog_InvalidateControl(this, kPreviewArea);
      return true;
    }
    case kToolBar: ToolBarClick(ToolAt(at), keys); return true;
    case kPreviewArea: PreviewMouseDown(); return true;
    default: return false;
  }
}

// Tools 1, 2 and 3 become the current mode for later presses in the preview. Tool 10 acts at once
// and leaves the mode alone. Tool 11 becomes the mode and also opens a menu or the owner's editor.
// Tool 0, a click between cells, does nothing.
void DFWDialogTexture::ToolBarClick(std::int32_t tool, std::uint32_t keys) {
  MapRecord* m = TextureDialog_CurrentMap();
  if (!m || !tool) return;
  switch (tool) {
    case 3:
      if (keys & kAlt) {
        PickPreviewBackground();
        break;
      }
      [[fallthrough]];
    case 1: case 2: toolMode_ = tool; break;
    case 10:
      if (keys & kAlt) {
        FWPoint at;
        FWGetGlobalMouse(at);
        TextureAlignPopupModify marks(alignmentMode_);
        if (const std::int32_t chosen = FWPopUpMenuResource(kAlignMenu, 0, 0, &at, &marks))
          alignmentMode_ = chosen & 0xffff;
      } else {
        {
          SceneUndoStep step;
          // Fits the map to the selected faces with the current alignment mode. The enclosing
          // block ends the undo step before the controls, the texel and the owner are brought up
          // to date, so the step covers the change of the map and not the refresh.
          MapRecordFitToSelectedFaces(PreviewOwner(*m), *m, alignmentMode_, 0);
        }
        UpdateSizeControls();
        UpdatePreviewTexel();
        MapRecordNotifyOwner(m);
      }
      break;
    case 11: {
      toolMode_ = 11;
      if (keys & kAlt) {
        // The owner's own dialog, as a plain double click opens it.
        if (ElementEditorServices* editors = ElementEditors::Get()) editors->Element_OpenEditor(m->owner, 0);
        break;
      }
      FWPoint at;
      FWGetGlobalMouse(at);
      TextureActionPopupModify maps;
      const std::int32_t chosen = FWPopUpMenuResource(kMapMenu, 0, 0, &at, &maps);
      Atlas::ObjectNode* list = m->owner ? Element_GetTextureMaps(m->owner) : nullptr;
      // The choice is looked up by id in the owner's list and its kind checked again, so a
      // dismissed menu, or an id that matches no texture map, opens nothing.
      Atlas::ObjectNode* picked = chosen && list ? Atlas::ObjectNodeFindID(list, chosen) : nullptr;
      if (picked && Atlas::ObjectNodeKind(picked) == kObjectTextureMap)
        TextureDialog_OpenForMap(static_cast<MapRecord*>(picked));
      break;
    }
    default: break;
  }
  Dialog_InvalidateControl(this, kToolBar);
}

// Follows the opacity slider live; other controls go to the base class. Phase 0 begins a drag on
// the preview, 1 shows the new value, 2 ends the drag, and any other phase rebuilds the texture.
bool DFWDialogTexture::DoControlTracking(FWEventHandler* control, FWEvent* event) {
  auto* view = dynamic_cast<FWView*>(control);
  MapRecord* m = TextureDialog_CurrentMap();
  if (!m || !view || view->GetItemId() != kOpacitySlider) return TWDialog::DoControlTracking(control, event);
  const std::int32_t phase = FWTrackingPhaseOf(event);
  const double value = Dialog_GetSliderValue(this, kOpacitySlider);
  // With no texture on the preview there is nothing to redraw, so a move only updates the number
  // field.
  if (!preview_ || !preview_->GetTexel()) {
    if (phase == 1) SetNumber(this, 48, value);
    return true;
  }
  switch (phase) {
    case 0: BeginDrag(preview_.get()); break;
    case 1: {
      SetNumber(this, 48, value);
      // The preview shows the value; the map takes it when the slider is let go.
      const double kept = m->opacity;
      // RefreshPreviewTexture reads the settings from the map, so the slider's value is put there
      // just for that call and the kept value is written back right after. No undo step is
      // recorded for this passing change.
      m->opacity = value;
      preview_->GetTexel()->SetOpacity(float(value));
      RefreshPreviewTexture();
      m->opacity = kept;
      break;
    }
    case 2: EndDrag(preview_.get()); break;
    default: ReloadPreviewTexture(); break;
  }
  return true;
}

bool DFWDialogTexture::DoControlContextClick(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (!view || view->GetItemId() != kPreviewArea || !TextureDialog_CurrentMap()) return false;
  // Held until the whole gesture is over, so that whatever the press changes falls within this
  // step's lifetime.
  SceneUndoStep step;
  PreviewMouseDown();
  return true;
}

// Sorts out a press in the large area. A picture view opens the analysis window on a double click
// and otherwise drags the crop. In a 3-D view the navigation gestures have first claim, and only a
// press they do not take reaches face selection, placement or the gizmo.
void DFWDialogTexture::PreviewMouseDown() {
  MapRecord* m = TextureDialog_CurrentMap();
  if (!m || !preview_) return;
  FWPoint at;
  FWGetGlobalMouse(at);
  GlobalToLocal(at);
  const std::uint32_t keys = HeldKeys();
  const bool twice = IsDoubleClick();
  const std::uint32_t flags = PreviewFlags(*m);
  DialogDrawView* view = preview_.get();
  if (!Is3DKind(view->viewKind)) {
    if (!MapRecordHasImageFile(m)) return;
    if (twice) ShowSourceInAnalysisWindow(m->imageFile);
    else CropDrag(*m, at, keys);
    return;
  }
  TexturePreviewAction action(primitive_.get());
  bool ran = true;
  switch (ModelPreviewGesture(view->viewKind, App_ToolState().current, keys)) {
    case PreviewGesture::kRectangleZoom: ZoomToRect(view, at); break;
    case PreviewGesture::kPanDrag: PanDrag(view, at, &action, flags); break;
    case PreviewGesture::kZoomDrag: ZoomDrag(view, at, &action, flags); break;
    case PreviewGesture::kZoomAtPoint: ZoomAtPoint(view, at, keys); break;
    case PreviewGesture::kOrbitDrag: OrbitDrag(view, at, twice, &action, flags); break;
    case PreviewGesture::kFitView:
      FitView(view);
      Dialog_InvalidateControl(this, kToolBar);
      break;
    case PreviewGesture::kNothing: ran = false; break;
  }
  if (ran) {
    Dialog_InvalidateControl(this, kPreviewArea);
    return;
  }
  // Keys are compared exactly and come before the tool mode: Alt, or Alt with Shift, selects faces
  // and Control alone places the map, whatever tool is current. Other combinations fall through to
  // the mode, where 2 places, 3 selects and the rest work the gizmo.
  if (keys == kAlt || keys == (kAlt | kShift)) TrackFaceSelection(at, keys, flags);
  else if (keys == kControl) TrackPlacement(*m, at);
  else if (toolMode_ == 2) TrackPlacement(*m, at);
  else if (toolMode_ == 3) TrackFaceSelection(at, keys, flags);
  else if (primitive_) TrackGizmo(*m, at, keys);
}

void DFWDialogTexture::PickPreviewBackground() {
  if (!preview_) return;
  std::uint8_t colour[4];
  if (preview_->customBackground) {
    // The four bytes are an opaque 255 followed by red, green and blue when built from the
    // engine's colour below, so the stored background has to keep that order.
    std::copy(preview_->background, preview_->background + 4, colour);
  } else {
    const Engine3D::Fcolor c = preview_->BackgroundColour();
    colour[0] = 255;
    // Clamped first because a float colour outside 0 to 1 would not fit a byte. The conversion
    // cuts the fraction off: 0.5 gives 127.5 and is stored as 127.
    colour[1] = std::uint8_t(std::clamp(c.r, 0.0f, 1.0f) * 255.0f);
    colour[2] = std::uint8_t(std::clamp(c.g, 0.0f, 1.0f) * 255.0f);
    colour[3] = std::uint8_t(std::clamp(c.b, 0.0f, 1.0f) * 255.0f);
  }
  FWDynamicString prompt;
  GetIndStringToFWString(prompt, kPreviewPrompts, kBackgroundPrompt);
  // Cancelling leaves both the background and customBackground as they were, so the engine's own
  // colour stays in use if nothing was ever chosen.
  if (!AskForPackedColor(false, colour, &prompt)) return;
  std::copy(colour, colour + 4, preview_->background);
  preview_->customBackground = true;
  RedrawPreview();
}

void DFWDialogTexture::TrackGizmo(MapRecord& m, FWPoint at, std::uint32_t keys) {
  bool changed = false;
  {
    SceneUndoStep step;
    // The whole drag runs inside this call and reports whether the map was altered. The step has
    // ended by the time the controls are refreshed and the display and owner notified, and an
    // unchanged map causes no notification.
    changed = TexturePrimitiveTrack(preview_.get(), primitive_.get(), at, keys);
  }
  if (!changed) return;
  UpdateControls();
  UpdatePreviewTexel();
  MapRecordNotifyDisplay(&m);
  MapRecordNotifyOwner(&m);
}

void DFWDialogTexture::TrackFaceSelection(FWPoint at, std::uint32_t keys, std::uint32_t flags) {
  const FWRect& port = preview_->frame;
  const bool extend = keys & kShift;
  FWRect band;
  // The band and the point are in window coordinates, while the engine counts from its own frame,
  // so the frame's corner is subtracted. With the frame at left 120, a press at 150 is tested at
  // 30. A press that draws no band toggles the single face beneath it.
  if (TrackRubberBandInWindow(this, at, port, band))
    preview_->SelectFacesInRect(band.left - port.left, band.top - port.top, band.right - port.left,
                                band.bottom - port.top, extend, flags);
  else
    preview_->ToggleFaceAt(at.h - port.left, at.v - port.top, extend, flags);
  RedrawPreview();
}

void DFWDialogTexture::TrackPlacement(MapRecord& m, FWPoint at) {
  if (!primitive_) return;
  const FWRect& port = preview_->frame;
  double hit[3] = {0, 0, 0};
  bool placed = false;
  {
    // The press and every face the drag reaches are one step.
    SceneUndoStep step;
    // Only a number above 0 means a face was hit. A miss still starts the drag, with 0 passed as
    // the starting face, so the map can be placed on a face reached later.
    const std::int32_t face = preview_->PickFace(at.h - port.left, at.v - port.top, hit);
    if (face > 0) {
      // The old placement has to be recorded before the alignment overwrites it.
      TexturePlacementRecordUndo(m);
      placed = MapRecordAlignToFace(PreviewOwner(m), m, alignmentMode_, face, 0);
    }
    if (TexturePrimitivePlaceDrag(preview_.get(), primitive_.get(), at, alignmentMode_, std::max(face, 0)))
      placed = true;
  }
  if (!placed) return;
  UpdateSizeControls();
  UpdatePreviewTexel();
  MapRecordNotifyOwner(&m);
}

// Fits the whole image into the preview area with its proportions kept, then maps the crop into
// that rectangle. If a 1000 pixel wide image is fitted from 10 to 210, a crop edge at 250 is drawn
// at 10 + 250 * 200 / 1000 = 60.
void DFWDialogTexture::UpdateCropFrame() {
  MapRecord* m = TextureDialog_CurrentMap();
  if (!m || !(MapRecordHasImageFile(m) || MapRecordHasAltFile(m))) return;
  FWRect area = FWItemFrame(this, kPreviewArea);
  area.Inflate(-2);
  FWRect fitted = m->imageRect;
  fitted.FitAspect(area, 0);
  previewImageRect_ = fitted;
  previewCrop_ = MapRectBetween(m->cropRect, m->imageRect, fitted);
  crop_.Set(previewCrop_, previewImageRect_);
  Dialog_InvalidateControl(this, kPreviewArea);
}

void DFWDialogTexture::CropDrag(MapRecord& m, FWPoint at, std::uint32_t keys) {
  // The frame is computed afresh before tracking, because both mappings below depend on
  // previewImageRect_ matching the present image and area.
  UpdateCropFrame();
  // The fields follow the frame while it moves.
  auto show = [&](const FWRect& r) {
    // The inverse of the mapping in UpdateCropFrame: from the preview's pixels back to the
    // image's. With a 1000 pixel image shown 200 wide, one pixel of mouse travel moves the field
    // by 5.
    const FWRect c = MapRectBetween(r, previewImageRect_, m.imageRect);
    SetInteger(this, 35, c.left), SetInteger(this, 36, c.right);
    SetInteger(this, 37, c.top), SetInteger(this, 38, c.bottom);
  };
  if (!TrackCrop(crop_, this, at, keys & kControl, keys & kShift, show)) return;
  previewCrop_ = crop_.Rect();
  const FWRect next = MapRectBetween(previewCrop_, previewImageRect_, m.imageRect);
  // The frame may have been moved and brought back. No undo step is made for that, and the fields
  // are simply set to the final rectangle.
  if (next == m.cropRect) {
    show(previewCrop_);
    return;
  }
  {
    SceneUndoStep step;
    // The field is saved before it is overwritten; the other way round, undo would restore the new
    // crop.
    MapRecordUndoField(&m, kUndoCropRect);
    m.cropRect = next;
  }
  ReadImageInfo();
  CropChanged(m);
}

// Returns a borrowed picture of the whole image, owned by the image preview or by previewImage_,
// or null while there are no pixels. Null is normal as long as the image preview is still reading;
// ImageReady then triggers another attempt.
const ImageBuffer* DFWDialogTexture::PreviewSourceImage(MapRecord& m) {
  // The image preview's picture once it is read (ImageReady comes then);
  // the dialog reads the image itself only without a preview.
  if (imagePreview_) {
    const ImageBuffer* picture = imagePreview_->GetImage();
    return picture && picture->HasPixels() ? picture : nullptr;
  }
  if (!previewImage_) {
    // The whole image, fitted: the crop is cut from it here.
    FWRect imageRect = m.imageRect, target;
    if (imageRect.Width() <= 0 || imageRect.Height() <= 0) return nullptr;
    // The longer side is limited to 512, so PreviewTextureSource has to scale the crop instead of
    // using its image coordinates directly.
    FitRectInSize(imageRect, target, kPreviewImageSide, 2);
    if (!VideoImage::Vid_LoadImageBuffer(m.imageFile.Locator(), 1, imageRect, &target, previewImage_))
      return nullptr;
  }
  return previewImage_ && previewImage_->HasPixels() ? previewImage_.get() : nullptr;
}

// Cuts the crop out of the whole picture and hands the copy to the texture. The texture is touched
// only in the last step, so false leaves its image as it was; ReloadPreviewTexture then simply
// does not attach the texel.
bool DFWDialogTexture::BuildPreviewTexture(MapRecord& m) {
  Engine3D::TriD_Texture* texture = texel_ ? texel_->GetTexture() : nullptr;
  if (!texture) return false;
  const ImageBuffer* whole = PreviewSourceImage(m);
  if (!whole) return false;
  FWRect source;
  if (!PreviewTextureSource(m.imageRect, m.cropRect, whole->GetRect(), &source)) return false;
  auto cut = std::make_unique<ImageBuffer>(FWRect(0, 0, source.Width(), source.Height()), whole->GetDepth());
  cut->Allocate();
  // The rows are copied as raw bytes, so both buffers must use the same number of bytes per pixel.
  if (!cut->HasPixels() || cut->GetBytesPerPixel() != whole->GetBytesPerPixel()) return false;
  const FWRect from = whole->GetRect();
  const std::ptrdiff_t bytes = std::ptrdiff_t(source.Width()) * cut->GetBytesPerPixel();
  for (int y = 0; y < source.Height(); ++y) {
    // The source rectangle is in the buffer's coordinates, which need not begin at 0, so its
    // origin is subtracted to get row and column offsets. Copying row by row, and only the used
    // width, allows the two buffers to have rows of different length.
    const std::uint8_t* row = whole->Row(source.top - from.top + y) + (source.left - from.left) * cut->GetBytesPerPixel();
    std::copy(row, row + bytes, cut->Row(y));
  }
  Engine3D::TriD_ImageSource key;
  key.locator = m.imageFile.Locator();
  // The crop is part of the key because two crops of one file give different textures; with the
  // file alone they would count as the same image.
  key.rect = m.cropRect;
  texture->SetImage(key, std::move(cut));
  return true;
}

// The lighter of the two updates: it applies the map's display settings to the image already
// loaded and renews the variant key. A new file or crop needs ReloadPreviewTexture, which cuts the
// pixels again.
void DFWDialogTexture::RefreshPreviewTexture() {
  MapRecord* m = TextureDialog_CurrentMap();
  if (!preview_ || !m) return;
  Engine3D::TriD_Texture* texture = texel_->GetTexture();
  if (preview_->GetEngine() && texture && texture->HasImage()) {
    MapRecordSetupDisplayTexture(*m, texture);
    texture->UpdateVariantKey();
  }
  RedrawPreview();
}

void DFWDialogTexture::ReloadPreviewTexture() {
  MapRecord* m = TextureDialog_CurrentMap();
  if (!preview_ || !m) return;
  // Detached first, so a map without an image, or one whose pixels are not ready, is drawn without
  // a texture and not with the previous one.
  preview_->ReleaseTexel();
  if (MapRecordHasImageFile(m)) {
    MapRecordSetupDisplayTexture(*m, texel_->GetTexture());
    if (BuildPreviewTexture(*m)) preview_->SetTexel(texel_.get());
  }
  RedrawPreview();
}

// Brings the projection in line with the map without touching its pixels: matrix, sizes, opacity,
// projection, shader flag and mode. Code that moves or resizes the map calls this and not
// ReloadPreviewTexture.
void DFWDialogTexture::UpdatePreviewTexel() {
  MapRecord* m = TextureDialog_CurrentMap();
  if (!preview_ || !m) return;
  if (MapRecordHasImageFile(m)) {
    double scale[3] = {1, 1, 1}, amount = 1;
    TextureSpaceTransform(m->owner, *m, MapTime(), nullptr, nullptr, &texel_->matrix, scale, &amount, false);
    // For a rotated flat map the first two sizes are replaced by the owner's scale, while the
    // third keeps what the transform gave. This must follow the transform, which would otherwise
    // overwrite them.
    if (IsRotatedFlat(*m)) MapRecordOwnerScale(*m, &scale[0], &scale[1]);
    std::copy(scale, scale + 3, texel_->sizes);
    texel_->SetOpacity(float(amount));
    texel_->projectionCode = m->projection;
    texel_->shaderFlag = m->role == 2;
    texel_->mask = MapRecordTexelMode(*m);
  }
  // Done for maps without an image as well, since the gizmo's extent can change even when there is
  // no texture to project.
  UpdatePreviewView();
}

void DFWDialogTexture::UpdatePreviewView() {
  MapRecord* m = TextureDialog_CurrentMap();
  if (!preview_ || !m) return;
  RegionBox bounds;
  preview_->ComputeBounds(&bounds, PreviewFlags(*m));
  // The gizmo's extent is added to the owner's bounds before the engine gets them, so a gizmo
  // reaching beyond the geometry is counted in the view's bounds.
  TexturePrimitiveAccumulateExtent(preview_.get(), primitive_.get(), &bounds);
  preview_->SetBounds(bounds);
  RedrawPreview();
}

void DFWDialogTexture::OpacityChanged() {
  MapRecord* m = TextureDialog_CurrentMap();
  if (!m) return;
  if (preview_ && preview_->GetTexel())
    preview_->GetTexel()->SetOpacity(float(Current(*m, m->parameterChannels[MapChannels::kOpacity], m->opacity)));
  RefreshPreviewTexture();
  MapRecordNotifyDisplay(m);
  MapRecordNotifyOwner(m);
}

void DFWDialogTexture::ElementChanged(Element* element) {
  MapRecord* m = TextureDialog_CurrentMap();
  // Changes to elements other than the shown map's owner are ignored, as are those arriving while
  // the dialog is hidden. Rebinding comes first because the texel and the bounds are computed for
  // the bound subject.
  if (!IsVisible() || !m || element != PreviewOwner(*m)) return;
  RebindPreview();
  UpdatePreviewTexel();
  UpdateReferencePopup();
}

// Moves the box, item 124, and its four companions between two positions: the left one from the
// layout, or one centred on item 125. Item 123 is shown only with the first.
void DFWDialogTexture::PlaceAdvancedBox(bool initial) {
  FWView* box = ViewMngr().FindViewById(124);
  if (!box) return;
  // A negative value means not measured yet. Both positions are taken once, before the first move,
  // because afterwards the box's frame no longer tells where the layout put it. With item 125 from
  // 100 to 300 and a box 120 wide, the centred left is 200 - 60 = 140.
  if (boxLeft_ < 0) {
    boxLeft_ = box->GetFrame().left;
    const FWRect centre = FWItemFrame(this, 125);
    boxAlternativeLeft_ = (centre.left + centre.right) / 2 - box->GetFrame().Width() / 2;
  }
  const std::int32_t target = initial ? boxLeft_ : boxAlternativeLeft_;
  const FWRect old = box->GetFrame();
  const std::int32_t dh = target - old.left;
  if (dh != 0) {
    // The old frame is invalidated before the move, so the place the box leaves is repainted too.
    InvalidateRect(&old);
    // The five views move by the same distance, which keeps their arrangement; an id that is not
    // found is passed over.
    for (std::int32_t id : {124, 88, 89, 90, 91}) {
      FWView* v = ViewMngr().FindViewById(id);
      if (!v) continue;
      FWRect f = v->GetFrame();
      f.left = std::int16_t(f.left + dh), f.right = std::int16_t(f.right + dh);
      v->SetFrame(f);
    }
    Dialog_InvalidateControl(this, 124);
  }
  ShowControl(this, 123, initial);
}

// Entry point for code that does not hold the dialog. With no texture dialog present the call does
// nothing, so callers need not check first.
void TextureDialog_ElementChanged(Element* element) {
  if (DFWDialogTexture* d = TextureDialog()) d->ElementChanged(element);
}

void TextureDialog_UpdatePreviewView() {
  if (DFWDialogTexture* d = TextureDialog()) d->UpdatePreviewView();
}
