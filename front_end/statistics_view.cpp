/*
 * Paints the statistics window from the current host record, which the renderer updates, and keeps
 * the preview image. The constructor publishes the preview's geometry in the record and lays out
 * the items: fixed labels, and value places keyed by slot or field number. Draw repaints the whole
 * content, while RefreshChanged looks at the change marks, redraws the marked values and then
 * clears their marks. Both go through the same helpers, which fetch the value from the record,
 * turn it into text and draw it in its rectangle.
 */
#include "front_end/statistics_view.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/fourcc.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/fonts.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "base/small_settings.h"
#include "framework/window.h"
#include "front_end/host_record_state.h"
#include "renderer/Source/StatusReport.h"

namespace Radeda {

namespace {

constexpr int kTextBufferWidth = 350;
constexpr int kBaseLine = 9;
const FWRect kStatusBox(30, 264, 290, 364);
const FWRect kFrameBarBox(30, 406, 290, 418);

struct Column {
  int left, width;
};
// Left edge and width of label and value columns in turn, one pair for each of the four blocks.
// Block 1 has its labels at 183 to 260 and its values at 263 to 323.
constexpr Column kGrid[8] = {{0, 100}, {103, 80}, {183, 77}, {263, 60}, {323, 77}, {403, 60}, {463, 102}, {568, 60}};

const char* const kGridLabels[4][9] = {
    {"Max Memory:", "Free Memory:", "Image Resolution:", "Antialiasing:", "Sampling Level:", "Pixel H/V Ratio:",
     "Field Interlace:", "Image Type:", "Rendering Level:"},
    {"Perspective:", "Fog/Depth Cue:", "Background:", "Ambient:", "Color Blending:", "Transparencies:", "Shadows:",
     "Textures:", "Reflections:"},
    {"Lights:", "Groups:", "Coordinates:", "Elements:", "Points:", "Lines:", "Triangles:", "Quadrangles:",
     "Complex:"},
    {"Inactive Groups:", "Bent Facets:", "Purged Facets:", "XY Clipped Facets:", "Z Clipped Facets:",
     "Added Coords:", "Added Facets:", "Active Coords:", "Active Facets:"}};
const char* const kTimeLabels[6] = {"Previous:", "Difference:", "Average:", "Total:", "Remaining:", "Completion:"};
const char* const kSizeLabels[6] = {"Previous:", "Difference:", "Average:", "Total:", "Remaining:", "Free:"};

// Status fields 1 to 5 in the record.
constexpr std::uint32_t kStatusOffset[6] = {0, kSRTitle1, kSRTitle2, kSRStartNumber, kSREndNumber,
                                            kSRCurrentNumber};
constexpr std::uint32_t kFrameOffset[3] = {kSRCurrentFrame, kSRFirstFrame, kSRLastFrame};

// Each colour takes 6 bytes, three 16-bit little-endian channels, of which only the high byte is
// used. Colour 2 starts 12 bytes into the table, and the channel bytes 34 12 (hex) mean 0x1234 and
// give 0x12.
FWColor RecordColour(int index) {
  const unsigned char* p = CurrentHostRecord() + kSRColours + 6 * index;
  auto channel = [&](int c) { return static_cast<std::uint8_t>((p[2 * c] | p[2 * c + 1] << 8) >> 8); };
  return FWColor::RGB(channel(0), channel(1), channel(2));
}

// Reinterprets the stored bits instead of converting the integer: 0x3F000000 becomes 0.5.
float RecordFloat(std::uint32_t offset) { return std::bit_cast<float>(RecordGet32(offset)); }

// A fraction of a length, cut to an integer; a value outside 0 to 1 is held
// at the ends so a damaged record cannot paint outside the box.
int FractionOf(float fraction, int length) {
  // Written as a negated comparison so that NaN also ends here; it would pass a plain "fraction <=
  // 0" test and reach the integer cast.
  if (!(fraction > 0)) return 0;
  if (fraction > 1) fraction = 1;
  return static_cast<int>(fraction * static_cast<float>(length));
}

}  // namespace

std::string NumberText(std::int32_t value) { return value == kNoValue ? std::string() : std::to_string(value); }

// A rectangle partly outside is cut: (-10, 20, 50, 300) becomes (0, 20, 50, 180). One wholly
// outside has both edges clamped to the same side, as 250 to 300 becomes 240 to 240, and comes
// back as the zero rectangle, as does an inverted one.
FWRect ClipToPreview(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  left = std::clamp(left, 0, kPreviewWidth);
  right = std::clamp(right, 0, kPreviewWidth);
  top = std::clamp(top, 0, kPreviewHeight);
  bottom = std::clamp(bottom, 0, kPreviewHeight);
  if (right <= left || bottom <= top) return FWRect(0, 0, 0, 0);
  return FWRect(left, top, right, bottom);
}

Cam_InterfaceRecView::Cam_InterfaceRecView(FWWindow* window) {
  SetWindow(window);
  SetFrame(FWRect(0, 0, 640, 480));
  preview_ = std::make_unique<ImageBuffer>(FWRect(0, 0, kPreviewWidth, kPreviewHeight), 32);
  if (preview_->HasPixels()) {
    for (int y = 0; y < kPreviewHeight; ++y) std::fill_n(preview_->Row32(y), kPreviewWidth, 0xFF000000u);
  }
  const std::int32_t area[4] = {0, 0, kPreviewWidth, kPreviewHeight};
  // The whole preview starts as the changed area, so a RefreshChanged before the first render
  // shows all of it.
  for (int i = 0; i < 4; ++i) {
    RecordSet32(kHRPreviewRect + 4 * i, area[i]);
    RecordSet32(kHRPreviewDirty + 4 * i, area[i]);
  }
  // The renderer knows the preview by a handle; the address goes to it in
  // this process only (SetHostPreviewImage, before each render).
  RecordSet32(kHRPreviewBase, preview_->HasPixels() ? 1 : 0);
  RecordSet32(kHRPreviewRowBytes, static_cast<std::int32_t>(preview_->GetRowBytes()));
  // The pictures are optional: a pointer whose load throws stays null, and Draw then leaves that
  // picture out.
  try {
    pictureNormal_ = DiskImage::Acquire(128, Atlas::MakeFourCC("PICT"));
    picturePaused_ = DiskImage::Acquire(129, Atlas::MakeFourCC("PICT"));
  } catch (const std::exception&) {
  }
  BuildItems();
}

Cam_InterfaceRecView::~Cam_InterfaceRecView() {
  DiskImage::Release(pictureNormal_);
  DiskImage::Release(picturePaused_);
}

void Cam_InterfaceRecView::BuildItems() {
  auto label = [&](const char* text, FWRect r, Align a) { labels_.push_back({text, r, false, a}); };
  for (int block = 0; block < 4; ++block) {
    const Column& lc = kGrid[2 * block];
    const Column& vc = kGrid[2 * block + 1];
    for (int row = 0; row < 9; ++row) {
      const int top = 125 + 12 * row;
      label(kGridLabels[block][row], FWRect(lc.left, top, lc.left + lc.width, top + 12), Align::kRight);
      // The grid fills slots 6 to 41, nine to a block. Block 2, row 3 ("Elements:") is slot 6 + 18
      // + 3 = 27 at top 125 + 36 = 161. The slot number also selects the text and the change flag
      // in the record, so it must not shift when the layout is edited.
      slots_[6 + 9 * block + row] = {"", FWRect(vc.left, top, vc.left + vc.width, top + 12), false, Align::kLeft};
    }
  }
  for (int row = 0; row < 6; ++row) {
    const int top = 40 + 12 * row;
    label(kTimeLabels[row], FWRect(318, top, 388, top + 12), Align::kRight);
    // Time values take slots 45 to 50 and size values 51 to 56, in the order of their label
    // tables.
    slots_[45 + row] = {"", FWRect(391, top, 488, top + 12), false, Align::kLeft};
    label(kSizeLabels[row], FWRect(483, top, 553, top + 12), Align::kRight);
    slots_[51 + row] = {"", FWRect(556, top, 653, top + 12), false, Align::kLeft};
  }
  label("Estimated Animation Time", FWRect(318, 28, 488, 40), Align::kCentre);
  label("Estimated Animation Size", FWRect(483, 28, 653, 40), Align::kCentre);
  label("Version: ", FWRect(115, 97, 160, 109), Align::kLeft);
  label("Created: ", FWRect(200, 97, 250, 109), Align::kLeft);
  label("Threads:", FWRect(115, 109, 157, 121), Align::kLeft);
  label("Architecture:", FWRect(200, 109, 265, 121), Align::kLeft);
  label("File:", FWRect(330, 10, 351, 22), Align::kLeft);
  label("Animating", FWRect(30, 390, 160, 402), Align::kLeft);
  label("Frame", FWRect(116, 422, 203, 434), Align::kCentre);
  slots_[1] = {"", FWRect(15, 85, 335, 97), false, Align::kLeft};
  slots_[3] = {"", FWRect(155, 97, 195, 109), false, Align::kLeft};
  slots_[4] = {"", FWRect(241, 97, 335, 109), false, Align::kLeft};
  slots_[57] = {"", FWRect(157, 109, 187, 121), false, Align::kLeft};
  slots_[58] = {"", FWRect(265, 109, 350, 121), false, Align::kLeft};
  slots_[44] = {"", FWRect(351, 10, 481, 22), IsJapaneseRegion() != 0, Align::kLeft};
  slots_[43] = {"", FWRect(486, 10, 626, 22), false, Align::kLeft};
  // Slot 42 has no place on the screen.
  status_[1] = {"", FWRect(30, 248, 203, 260), false, Align::kLeft};
  status_[5] = {"", FWRect(203, 248, 290, 260), false, Align::kRight};
  status_[3] = {"", FWRect(30, 368, 116, 380), false, Align::kLeft};
  status_[2] = {"", FWRect(116, 368, 203, 380), false, Align::kCentre};
  status_[4] = {"", FWRect(204, 368, 290, 380), false, Align::kRight};
  frames_[0] = {"", FWRect(160, 390, 290, 402), false, Align::kRight};
  frames_[1] = {"", FWRect(30, 422, 116, 434), false, Align::kLeft};
  frames_[2] = {"", FWRect(204, 422, 290, 434), false, Align::kRight};
}

// Gives null for a slot without a place, such as 42. The text in the item is the one drawn last,
// not necessarily what the record holds now.
const DisplayItem* Cam_InterfaceRecView::TextSlotItem(int slot) const {
  auto it = slots_.find(slot);
  return it == slots_.end() ? nullptr : &it->second;
}

// Erases the whole rectangle first, so a shorter text leaves nothing of a longer one behind. The
// clip and the font are put back at the end because the same context draws the next item.
void Cam_InterfaceRecView::DrawItem(FWDrawContext* context, const DisplayItem& item) {
  FWRect r = item.rect;
  if (r.Width() > kTextBufferWidth) r.right = r.left + kTextBufferWidth;
  context->EraseRect(&r);
  FWFontSpec font = context->GetFont();
  if (item.systemFont10) context->SetFont(FWFontSpec{0, 10, 0});
  const int width = r.Width();
  const int textWidth = FWGetTextWidth(context->GetFont(), item.text.data(), static_cast<std::int32_t>(item.text.size()));
  int x = 0;
  if (item.align == Align::kRight) x = width - textWidth;
  if (item.align == Align::kCentre) x = (width - textWidth) / 2;
  // A text wider than its box starts at the left edge, whatever its alignment, so its beginning
  // stays readable and the clip cuts its end: 90 pixels in a right-aligned box of 70 would
  // otherwise start at -20.
  x = std::max(x, 0);
  const FWRect previous = context->SetClipRect(&r);
  context->MoveTo(r.left + x, r.top + kBaseLine);
  context->DrawString(item.text);
  context->SetClipRect(&previous);
  context->SetFont(font);
}

void Cam_InterfaceRecView::DrawValue(FWDrawContext* context, DisplayItem& item, const std::string& text) {
  item.text = text.substr(0, 255);
  DrawItem(context, item);
}

void Cam_InterfaceRecView::DrawStatusField(FWDrawContext* context, int field) {
  auto it = status_.find(field);
  if (it == status_.end()) return;
  const std::uint32_t offset = kStatusOffset[field];
  // Fields 1 and 2 are texts in the record, 3 to 5 are integers.
  DrawValue(context, it->second, field <= 2 ? RecordText(offset) : NumberText(RecordGet32(offset)));
}

void Cam_InterfaceRecView::DrawFrameField(FWDrawContext* context, int field) {
  DrawValue(context, frames_[field], NumberText(RecordGet32(kFrameOffset[field])));
}

// Splits the inside of the status box, 258 by 98 pixels, into finished rows above the current
// band, the band itself and pending rows below. With a band from 0.25 to 0.5 and levels 0.5 and
// 0.375, y0 is 289, y1 is 314, x2 is 160 and y2 is 301. Both vertical band edges and the second
// level are fractions of the full height, not of the band.
void Cam_InterfaceRecView::DrawBandPicture(FWDrawContext* context) {
  const int L = kStatusBox.left + 1, T = kStatusBox.top + 1, R = kStatusBox.right - 1, B = kStatusBox.bottom - 1;
  const int W = R - L, H = B - T;
  const int y0 = T + FractionOf(RecordFloat(kSRSubStart), H);
  const int y1 = T + FractionOf(RecordFloat(kSRSubEnd), H);
  const int x2 = L + FractionOf(RecordFloat(kSRLevel1), W);
  const int y2 = T + FractionOf(RecordFloat(kSRLevel2), H);
  auto paint = [&](int l, int t, int r, int b, int colour) {
    if (r <= l || b <= t) return;
    const FWRect rect(l, t, r, b);
    context->PaintRectWithColor(&rect, RecordColour(colour));
  };
  // Colours in the record: done, band, finished, pending.
  paint(L, T, R, y0, 2);
  // With no width or height done inside the band, the band is painted in one colour. Otherwise the
  // done part is its upper left corner, and the strips to the right of it and below it take the
  // band colour.
  if (x2 <= L || y2 <= y0) {
    paint(L, y0, R, y1, 1);
  } else {
    paint(L, y0, x2, y2, 0);
    if (x2 < R) paint(x2, y0, R, y2, 1);
    paint(L, y2, R, y1, 1);
  }
  paint(L, y1, R, B, 3);
}

void Cam_InterfaceRecView::DrawFrameBar(FWDrawContext* context) {
  // Held in 64 bits because a frame may be kNoValue: its difference from another frame, times the
  // bar width, would overflow 32 bits.
  const std::int64_t first = RecordGet32(kSRFirstFrame), last = RecordGet32(kSRLastFrame);
  // Equal frames would make the division below divide by zero; the bar then stays as it is.
  if (first == last || last == kNoValue) return;
  const int L = kFrameBarBox.left + 1, T = kFrameBarBox.top + 1, R = kFrameBarBox.right - 1, B = kFrameBarBox.bottom - 1;
  const std::int64_t current = RecordGet32(kSRCurrentFrame);
  // For frames 1 to 11 at frame 6 this is 31 + 5 * 258 / 10 = 160, the middle of the bar. A
  // current frame outside the range is held at an end by the clamp.
  std::int64_t x = L + (current - first) * (R - L) / (last - first);
  x = std::clamp<std::int64_t>(x, L, R);
  const FWRect done(L, T, static_cast<int>(x), B), rest(static_cast<int>(x), T, R, B);
  if (done.Width() > 0) context->PaintRect(&done);
  if (rest.Width() > 0) context->EraseRect(&rest);
}

// The area is in preview coordinates and must already lie inside the preview; only the destination
// is moved to the preview's place in the window.
void Cam_InterfaceRecView::ShowPreviewArea(FWDrawContext* context, const FWRect& area) {
  if (!preview_->HasPixels() || area.Width() <= 0 || area.Height() <= 0) return;
  const FWRect destination(kPreviewLeft + area.left, kPreviewTop + area.top, kPreviewLeft + area.right,
                           kPreviewTop + area.bottom);
  context->CopyBits(preview_.get(), area, destination);
}

void Cam_InterfaceRecView::Draw(FWDrawContext* context) {
  if (DiskImage* picture = paused_ ? picturePaused_ : pictureNormal_) {
    const FWRect frame = GetFrame();
    context->DrawImage(picture, FWRect(frame.left + 10, frame.top + 10, frame.left + 10 + picture->Width(),
                                       frame.top + 10 + picture->Height()));
  }
  for (const DisplayItem& item : labels_) DrawItem(context, item);
  // A full paint reads each value whether marked or not and leaves the marks set, so the next
  // RefreshChanged draws the marked ones again.
  for (auto& [slot, item] : slots_) DrawValue(context, item, RecordText(TextSlotOffset(slot)));
  for (int field = 1; field <= 5; ++field) DrawStatusField(context, field);
  for (int field = 0; field <= 2; ++field) DrawFrameField(context, field);
  ShowPreviewArea(context, FWRect(0, 0, kPreviewWidth, kPreviewHeight));
  context->FrameRect(kFrameBarBox);
  DrawFrameBar(context);
  context->FrameRect(kStatusBox);
  DrawBandPicture(context);
}

// Draws straight into the window through a context of its own, outside the paint call. Without a
// window it returns before touching any mark, so the changes stay pending.
void Cam_InterfaceRecView::RefreshChanged() {
  FWWindow* window = GetWindow();
  if (!window) return;
  FWDrawContext context(window);
  // The renderer's changed rectangle may lie partly (or wholly) outside the
  // preview: only the preview's part is made opaque and shown.
  const FWRect dirty = ClipToPreview(RecordGet32(kHRPreviewDirty), RecordGet32(kHRPreviewDirty + 4),
                                     RecordGet32(kHRPreviewDirty + 8), RecordGet32(kHRPreviewDirty + 12));
  if (dirty.Width() > 0 && preview_->HasPixels()) {
    for (int y = dirty.top; y < dirty.bottom; ++y) {
      std::uint8_t* row = preview_->Row(y);
      // Pixels are four bytes with the alpha last, so column 10 has it at byte 43. This has to
      // come before the copy below, which shows the same pixels.
      for (int x = dirty.left; x < dirty.right; ++x) row[4 * x + 3] = 0xFF;
    }
    ShowPreviewArea(&context, dirty);
  }
  for (auto& [slot, item] : slots_) {
    if (RecordGet32(TextSlotFlagOffset(slot)) == 0) continue;
    DrawValue(&context, item, RecordText(TextSlotOffset(slot)));
    RecordSet32(TextSlotFlagOffset(slot), 0);
  }
  // Bits 1 to 5 stand for the status fields and bit 0 for the band picture: 0x21 redraws field 5
  // and the picture.
  if (const std::uint32_t changed = static_cast<std::uint32_t>(RecordGet32(kSRProgressChanged))) {
    for (int field = 1; field <= 5; ++field)
      if (changed & (1u << field)) DrawStatusField(&context, field);
    if (changed & 1u) DrawBandPicture(&context);
    RecordSet32(kSRProgressChanged, 0);
  }
  if (const std::uint32_t changed = static_cast<std::uint32_t>(RecordGet32(kSRFrameChanged))) {
    for (int field = 0; field <= 2; ++field)
      if (changed & (1u << field)) DrawFrameField(&context, field);
    RecordSet32(kSRFrameChanged, 0);
    // The bar depends on the current, first and last frame alike, so a change of whichever field
    // redraws it.
    DrawFrameBar(&context);
  }
}

}  // namespace Radeda
