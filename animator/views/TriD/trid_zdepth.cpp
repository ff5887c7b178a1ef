// The z-buffer engine's frame: construction, buffers, presentation, images,
// text and the pick operations.
#include "animator/views/TriD/trid_zdepth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "animator/scene/material_attributes.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/TriD/trid_texture.h"
#include "framework/draw/fonts.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/window.h"

namespace Engine3D {

namespace {

// No finite depth lies beyond this, so cleared pixels count as farther than anything drawn.
constexpr float kFar = std::numeric_limits<float>::infinity();

// The interface font at its default size: both engines measure with it.
FWFontSpec InterfaceFont() {
  FWFontSpec spec;
  spec.family = -1;
  return spec;
}

// Shared by all z-buffer engines of the process.
struct SharedText {
  // Counts engines built with a port constructor; clones have no raster and are left out both here
  // and in the destructor.
  int engines = 0;
  bool metricsRead = false;
  std::int32_t ascent = 0, descent = 0, leading = 0;
  std::unique_ptr<ImageBuffer> image;
};

SharedText& Shared() {
  static SharedText shared;
  return shared;
}

std::uint8_t ChannelByte(float f) {
  // The cast truncates: 0.5 gives 127.5 and so 127. Values of 1 and above give 255.
  const float v = f * 255.0f;
  // Written so that a value that is no number gives 0, never a cast of it.
  return !(v > 0.0f) ? 0 : (v >= 255.0f ? 255 : std::uint8_t(v));
}

// A plain copy of equal-sized rectangles, clipped to both images.
void CopyRect(const ImageBuffer* source, ImageBuffer* destination, const FWRect& from, const FWRect& to) {
  // Nothing is scaled: the smaller width and height of the two rectangles are used. Both images
  // must have 32-bit pixels.
  int width = std::min(from.Width(), to.Width()), height = std::min(from.Height(), to.Height());
  int sx = from.left, sy = from.top, dx = to.left, dy = to.top;
  // Cut what lies before either image's first row or column.
  const int cutX = std::max({0, -sx, -dx}), cutY = std::max({0, -sy, -dy});
  sx += cutX, dx += cutX, width -= cutX;
  sy += cutY, dy += cutY, height -= cutY;
  width = std::min({width, source->Width() - sx, destination->Width() - dx});
  height = std::min({height, source->Height() - sy, destination->Height() - dy});
  // Rectangles lying wholly outside an image end up here with a size of zero or less.
  if (width <= 0 || height <= 0) return;
  for (int y = 0; y < height; ++y)
    std::memcpy(destination->Row32(dy + y) + dx, source->Row32(sy + y) + sx, std::size_t(width) * 4);
}

void CopyByMode(int mode, const ImageBuffer* source, ImageBuffer* destination, const FWRect& from, const FWRect& to) {
  if (mode == 1)
    ImageAddRect(source, destination, from, to);
  else if (mode == 2)
    ImageBlendRect(source, destination, from, to);
  else
    CopyRect(source, destination, from, to);
}

}  // namespace

// Alpha sits in the lowest byte and blue in the highest, so opaque red is 0x0000FFFF. DrawString
// builds 0xAARRGGBB for the frame's pixels instead; the two words are not interchangeable.
std::uint32_t PackRasterColour(const Fcolor& c) {
  return std::uint32_t(ChannelByte(c.a)) | std::uint32_t(ChannelByte(c.r)) << 8 |
         std::uint32_t(ChannelByte(c.g)) << 16 | std::uint32_t(ChannelByte(c.b)) << 24;
}

TriD_ZDepth::TriD_ZDepth(TriD_EnginePort* port) : TriD_Engine(port), port_(port) {
  const FWRect bounds = port ? port->GetBounds() : FWRect();
  // Frame pixel (0, 0) is the port's top-left corner; picking and text subtract this origin to
  // reach frame coordinates.
  originX_ = bounds.left, originY_ = bounds.top;
  const int width = std::max(0, bounds.Width()), height = std::max(0, bounds.Height());
  frame_ = std::make_unique<ImageBuffer>(FWRect(0, 0, width, height), 32);
  // An empty port is allowed and leaves a frame without pixels, which the drawing methods test
  // for; only a failed allocation throws.
  if (width > 0 && height > 0 && !frame_->HasPixels()) throw std::bad_alloc();
  IntRect box;
  box.Set(0, 0, width, height);
  // The raster draws straight into the frame's pixels, so frame_ must not be replaced or freed
  // while the raster exists.
  raster_ = ZRasterCreate(box, frame_->GetPixels(), std::int32_t(frame_->GetRowBytes()));
  hitTester_ = std::make_unique<TriD_HitTester>(FWRect(0, 0, width, height));
  InitMaterialAttributes(&unlit_);
  FillLitRecord(2);
  SendMaterial();
  SetCamera(camera_);
  FrameReset();

  SharedText& shared = Shared();
  ++shared.engines;
  if (!shared.metricsRead) {
    FWGetFontMetrics(InterfaceFont(), shared.ascent, shared.descent, shared.leading);
    shared.metricsRead = true;
  }
  // Vertical text runs along the frame's height, so the mask is as wide as the longer side: an 800
  // x 1000 port needs 1000. A wider mask from another engine is kept, so it never shrinks while
  // engines remain.
  const int side = std::max(width, height);
  if (!shared.image || shared.image->Width() < side) {
    const int textHeight = std::max(1, shared.ascent + shared.descent + shared.leading);
    shared.image = std::make_unique<ImageBuffer>(FWRect(0, 0, std::max(1, side), textHeight), 32);
  }
}

// Leaves out the frame, the raster and the hit tester. Present and DrawString return at once on
// such an engine.
TriD_ZDepth::TriD_ZDepth(CloneTag) : TriD_Engine(nullptr), port_(nullptr) {}

TriD_ZDepth::~TriD_ZDepth() {
  RemoveAllLights();
  ReleaseAllTextures();
  // Runs before the members are destroyed, so the frame's pixels still exist while the raster
  // goes. The last engine also frees the text mask and has the font metrics read again by the next
  // one.
  if (raster_) {
    ZRasterDestroy(raster_);
    raster_ = nullptr;
    SharedText& shared = Shared();
    if (--shared.engines <= 0) {
      shared.engines = 0;
      shared.image.reset();
      shared.metricsRead = false;
    }
  }
}

TriD_Engine* TriD_ZDepth::Clone() {
  auto* clone = new TriD_ZDepth(CloneTag{});
  clone->CopyTexturesFrom(*this);
  return clone;
}

// The background goes on after the clear, which would otherwise wipe it out.
void TriD_ZDepth::ClearAll() {
  ZRasterClearDepthAndColour(raster_, kFar, PackRasterColour(clearColour_));
  ZRasterResetRowLocks(raster_);
  DrawBackground();
}

void TriD_ZDepth::ClearColorBuffer() {
  ZRasterClearColour(raster_, PackRasterColour(clearColour_));
  DrawBackground();
}

void TriD_ZDepth::ClearDepthBuffer() {
  ZRasterClearDepth(raster_, kFar);
  ZRasterResetRowLocks(raster_);
}

void TriD_ZDepth::ClearAccumBuffer() {
  if (accumulation_) ZRasterClearAccumulation(raster_);
}

void TriD_ZDepth::ReturnAccumulation() {
  if (accumulation_) ZRasterReturnAccumulation(raster_);
}

void TriD_ZDepth::RedisplayFrame() { Present(); }

// An off-screen image receives the frame unscaled at its top-left corner, cut to the smaller of
// the two. Images that are not 32 bits deep are skipped.
void TriD_ZDepth::Present() {
  if (!frame_ || !frame_->HasPixels() || !port_) return;
  if (auto* offscreen = dynamic_cast<TriD_OffscreenPort*>(port_)) {
    ImageBuffer* image = offscreen->GetImage();
    if (image && image->HasPixels() && image->GetDepth() == 32)
      CopyRect(frame_.get(), image, frame_->GetRect(), FWRect(0, 0, image->Width(), image->Height()));
    return;
  }
  if (auto* window = dynamic_cast<TriD_WindowPort*>(port_)) {
    // The window may have closed before its view and this engine.
    if (!window->GetWindow() || !FWIsLiveWindow(window->GetWindow())) return;
    FWDrawContext context(window->GetWindow());
    context.SetForeColor(kFWBlack);
    context.SetBackColor(kFWWhite);
    context.CopyBits(frame_.get(), frame_->GetRect(), port_->GetBounds());
  }
}

void TriD_ZDepth::SetBackingStore(bool on) {
  if (on == backingStore_) return;
  if (on) {
    // Keeps the call's result rather than `on`, so after a false result a later request tries
    // again.
    backingStore_ = ZRasterEnableBackingStore(raster_);
  } else {
    ZRasterFreeBackingStore(raster_);
    backingStore_ = false;
  }
}

void TriD_ZDepth::SaveBackingStore() { ZRasterSaveBackingStore(raster_); }

void TriD_ZDepth::RestoreBackingStore() { ZRasterRestoreBackingStore(raster_); }

void TriD_ZDepth::SetAccumulationEnabled(bool on, bool presentEachPass) {
  // Stored before the early return, so the presentation choice can change while accumulation stays
  // on.
  presentEachPass_ = presentEachPass;
  if (on == accumulation_) return;
  if (on) {
    accumulation_ = ZRasterEnableAccumulation(raster_);
  } else {
    ZRasterFreeAccumulation(raster_);
    accumulation_ = false;
  }
}

void TriD_ZDepth::AccumulateFrame(float weight) {
  if (!accumulation_) return;
  // The frame is added before the foreground is drawn, so this pass's share does not contain the
  // overlay drawn below.
  ZRasterAccumulate(raster_, weight);
  if (presentEachPass_) {
    DrawForeground();
    Present();
  }
}

// The requested value is remembered even outside 0 to 7, but the raster then keeps its previous
// function.
void TriD_ZDepth::SetDepthFunction(int function) {
  depthFunction_ = function;
  if (function >= 0 && function <= 7 && raster_) raster_->depthFunction = function;
}

void TriD_ZDepth::SetLineWidth(float width) {
  lineWidth_ = width;
  // The raster takes half the width, at least 0.5: a width of 3 gives 1.5, and 0 still gives a
  // line one pixel wide.
  if (raster_) raster_->halfLineWidth = std::max(width / 2.0f, 0.5f);
}

void TriD_ZDepth::SetPointSize(float size) {
  pointSize_ = size;
  if (raster_) raster_->halfPointSize = std::max(size / 2.0f, 0.5f);
}

void TriD_ZDepth::SetBlendMode(int mode) {
  blendMode_ = mode;
  if (mode >= 0 && mode <= 2 && raster_) raster_->blendMode = mode;
}

void TriD_ZDepth::SetBackgroundImageEnabled(bool on) {
  // Switching on or off marks the converted copy stale, so the next draw converts the image again.
  if (on != backgroundOn_) backgroundChanged_ = true;
  backgroundOn_ = on;
}

void TriD_ZDepth::SetBackgroundImage(const TriD_ImageRecord& image) {
  // The record is stored here, but its pixels are read at the next draw that converts them, so its
  // image and matte must still exist then.
  background_ = image;
  backgroundChanged_ = true;
}

void TriD_ZDepth::SetForegroundImageEnabled(bool on) {
  if (on != foregroundOn_) foregroundChanged_ = true;
  foregroundOn_ = on;
}

void TriD_ZDepth::SetForegroundImage(const TriD_ImageRecord& image) {
  foreground_ = image;
  foregroundChanged_ = true;
}

// Converts the record into `copy` (of the source rectangle's size, or kept at
// its first size) and copies it onto the frame in the mode.  `changed` is
// the record's changed flag (none for DrawImageRecord, which converts anew).
void TriD_ZDepth::DrawImageInto(const TriD_ImageRecord& record, std::unique_ptr<ImageBuffer>& copy, bool keepSize,
                                int mode, bool* changed) {
  if (!frame_ || !frame_->HasPixels()) return;
  const int width = record.source.Width(), height = record.source.Height();
  if (width <= 0 || height <= 0 || !record.image) {
    if (!keepSize) copy.reset();
    return;
  }
  // Without a flag every call converts; with one, the copy is reused until the flag is set or the
  // size changes.
  bool fill = !changed || *changed;
  // With keepSize the copy keeps its first size: after a 100 x 50 record, a 200 x 80 one still
  // converts only its top-left 100 x 50 pixels.
  if (!copy || (!keepSize && (copy->Width() != width || copy->Height() != height))) {
    copy = std::make_unique<ImageBuffer>(FWRect(0, 0, width, height), 32);
    fill = true;
    if (!copy->HasPixels()) {
      copy.reset();
      return;
    }
  }
  if (fill) {
    auto block = MakeImageRecordBlock(record, 1, copy->Width(), copy->Height(), false);
    // Clearing the flag does not block a later attempt: with the copy gone, the next call
    // allocates one and converts again.
    if (!block) {
      copy.reset();
      if (changed) *changed = false;
      return;
    }
    const std::uint8_t* p = block->pixels.get();
    // Kind 1 stores alpha, red, green, blue, so bytes FF 10 20 30 become 0xFF102030 whatever the
    // machine's byte order.
    for (int y = 0; y < copy->Height(); ++y)
      for (int x = 0; x < copy->Width(); ++x, p += 4)
        copy->Row32(y)[x] = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    if (changed) *changed = false;
  }
  CopyByMode(mode, copy.get(), frame_.get(), FWRect(0, 0, width, height), record.destination);
}

void TriD_ZDepth::DrawBackground() {
  // Mode 0 copies the background plainly, whatever the record's own drawMode says; the foreground
  // does use its drawMode.
  if (backgroundOn_) DrawImageInto(background_, backgroundCopy_, false, 0, &backgroundChanged_);
}

void TriD_ZDepth::DrawForeground() {
  if (foregroundOn_) DrawImageInto(foreground_, foregroundCopy_, false, foreground_.drawMode, &foregroundChanged_);
}

void TriD_ZDepth::DrawImageRecord(const TriD_ImageRecord& image) {
  DrawImageInto(image, recordImage_, true, image.drawMode, nullptr);
}

void TriD_ZDepth::ClearDepthStippled() { ZRasterClearDepthPattern(raster_, kFar, kZRasterCheckerboard); }

// Measures by drawing into the shared mask and reading how far the pen moved. This overwrites the
// mask, which DrawString erases before use. With no mask, the font is asked directly.
float TriD_ZDepth::GetTextWidth(const char* text, int length) {
  if (!text || length <= 0) return 0.0f;
  SharedText& shared = Shared();
  if (!shared.image) return float(FWGetTextWidth(InterfaceFont(), text, length));
  FWDrawContext* context = shared.image->GetDrawContext();
  context->SetFont(InterfaceFont());
  context->MoveTo(0, shared.ascent);
  context->DrawString(std::string_view(text, std::size_t(length)));
  return float(context->GetPenPosition().h);
}

float TriD_ZDepth::GetFontAscent() { return float(Shared().ascent); }
float TriD_ZDepth::GetFontDescent() { return float(Shared().descent); }
float TriD_ZDepth::GetFontLeading() { return float(Shared().leading); }

void TriD_ZDepth::DrawText(const char* text, int length, float x, float y, float z) {
  DrawString(text, length, x, y, z, false);
}

void TriD_ZDepth::DrawTextVertical(const char* text, int length, float x, float y, float z) {
  DrawString(text, length, x, y, z, true);
}

void TriD_ZDepth::DrawString(const char* text, int length, float x, float y, float z, bool vertical) {
  SharedText& shared = Shared();
  if (!text || length <= 0 || !shared.image || !shared.image->HasPixels() || !frame_ || !frame_->HasPixels())
    return;
  Fxyz at;
  // In space 1, x and y count from the port's corner: with an origin of 40, x = 10 becomes 50 here
  // and 10 again once the origin is subtracted below.
  if (space_ == 1) {
    at = {x + float(originX_), y + float(originY_), 0.0f};
  } else if (!ProjectWithDepth({x, y, z}, at)) {
    return;  // behind the near plane: nowhere on the screen
  }
  ImageBuffer* mask = shared.image.get();
  // Frame coordinates.  A string placed so far off that none of its mask can
  // reach the frame (or at no number at all) is not drawn: the pixel sums
  // below stay within an int.
  const double dx = std::floor(double(at.x)) - originX_, dy = std::floor(double(at.y)) - originY_;
  // For an 800 x 600 frame, a 1000 x 16 mask and an ascent of 12, the limit is 2428 pixels either
  // way.
  const double reach = double(frame_->Width()) + frame_->Height() + mask->Width() + mask->Height() + shared.ascent;
  // Comparisons with a value that is no number are false, so the negated test rejects it before
  // the casts to int.
  if (!(std::fabs(dx) <= reach && std::fabs(dy) <= reach)) return;
  const int px = int(dx), py = int(dy);
  FWDrawContext* context = mask->GetDrawContext();
  context->SetFont(InterfaceFont());
  context->SetForeColor(kFWBlack);
  context->SetBackColor(kFWWhite);
  // Wipes the whole mask, since any engine's previous string or width measurement may still be on
  // it.
  context->EraseRect(nullptr);
  context->MoveTo(0, shared.ascent);
  context->DrawString(std::string_view(text, std::size_t(length)));
  // A string longer than the mask is cut at the mask's right edge.
  const int w = std::min<int>(context->GetPenPosition().h, mask->Width());
  const std::uint32_t colour = std::uint32_t(ChannelByte(drawingColour_.a)) << 24 |
                               std::uint32_t(ChannelByte(drawingColour_.r)) << 16 |
                               std::uint32_t(ChannelByte(drawingColour_.g)) << 8 | ChannelByte(drawingColour_.b);
  const int maskHeight = mask->Height();
  for (int row = 0; row < maskHeight; ++row)
    for (int column = 0; column < w; ++column) {
      // Ink: the glyphs are smoothed, so dark pixels count, not only black.
      if (((mask->Row32(row)[column] >> 8) & 0xFFu) >= 128) continue;
      int fx, fy;
      if (!vertical) {
        // Mask row `ascent` lands on py, which makes y the baseline: with an ascent of 12 and py
        // 100, row 0 goes to 88.
        fx = px + column, fy = py - shared.ascent + row;
      } else {
        // Mask rows become frame columns; the string runs upwards from y.
        fx = px - shared.ascent + row, fy = py - 1 - column;
      }
      if (fx < 0 || fy < 0 || fx >= frame_->Width() || fy >= frame_->Height()) continue;
      // Written straight into the frame with no depth test, so text covers whatever is already
      // drawn there.
      frame_->Row32(fy)[fx] = colour;
    }
}

void TriD_ZDepth::BeginScene(bool keepColor) {
  sceneState_ = 1;
  FrameReset();
  // Keeping the colour still clears the depth. A background that is on and has an image is drawn
  // over the kept picture; without keepColor, ClearAll handles both.
  if (keepColor && !(backgroundOn_ && background_.image))
    ClearDepthBuffer();
  else if (keepColor)
    ClearDepthBuffer(), DrawBackground();
  else
    ClearAll();
}

void TriD_ZDepth::BeginSceneClear() {
  sceneState_ = 1;
  FrameReset();
  ClearAll();
}

// The foreground must be in the frame before Present copies it out.
void TriD_ZDepth::EndScene() {
  DrawForeground();
  Present();
  sceneState_ = 0;
}

void TriD_ZDepth::BeginHitTest() {
  storeCount_ = colourCalls_ = normalCalls_ = textureCalls_ = 0;
  pickedCount_ = 0;
  recording_ = 0;
  arrayCount_ = 0;
  // Matrices are brought up to date before any geometry is recorded for picking.
  UpdateMatrices();
  sceneState_ = 3;
}

// Reports no hit itself: results come from EndPickPoint and EndPickRect, which close each
// BeginPick.
bool TriD_ZDepth::EndHitTest() {
  sceneState_ = 0;
  return false;
}

// Empties the record and starts recording; geometry sent from here on collects in picked_ until
// one of the EndPick methods tests it.
void TriD_ZDepth::BeginPick(int kind) {
  picking_ = true;
  kind_ = kind;
  pickedCount_ = 0;
  storeCount_ = colourCalls_ = normalCalls_ = textureCalls_ = 0;
  recording_ = 1;
}

bool TriD_ZDepth::EndPickPoint(const Fpoint2& windowPoint, Fxyz& hitPoint, float& depth) {
  recording_ = 0;
  picking_ = false;
  // The count is saved before the reset, so the record is closed on each return path while the
  // test still sees its vertices.
  const int count = pickedCount_;
  pickedCount_ = 0;
  Fpoint2 local = windowPoint;
  // With an origin of (40, 30), window point (100, 80) is tested at (60, 50). On a miss, hitPoint
  // and depth keep the caller's values.
  local.Offset(-float(originX_), -float(originY_));
  Fxyz hit;
  if (!hitTester_->TestPoint(local, hit, picked_, count)) return false;
  hitPoint = hit;
  depth = hitTester_->DepthOf(hit);
  return true;
}

bool TriD_ZDepth::EndPickRect(const FWRect& windowRect) {
  recording_ = 0;
  picking_ = false;
  const int count = pickedCount_;
  pickedCount_ = 0;
  Fpoint2 a, b;
  // The rectangle's corners move to frame coordinates in the same way as the point in
  // EndPickPoint.
  a.Set(float(windowRect.left - originX_), float(windowRect.top - originY_));
  b.Set(float(windowRect.right - originX_), float(windowRect.bottom - originY_));
  return hitTester_->TestRect(a, b, picked_, count);
}

FWDrawContext* TriD_ZDepth::NewDrawContext(TriD_EnginePort* port) {
  // Draws on the target image itself, not on the frame, so the next Present copies over it.
  if (auto* offscreen = dynamic_cast<TriD_OffscreenPort*>(port))
    return offscreen->GetImage() ? new FWDrawContext(offscreen->GetImage()) : nullptr;
  if (auto* window = dynamic_cast<TriD_WindowPort*>(port)) {
    if (!window->GetWindow() || !FWIsLiveWindow(window->GetWindow())) return nullptr;
    // Overlays go into the picture, so presenting the frame shows them; a
    // port that does not start at the window's origin draws on the window.
    if (port == port_ && originX_ == 0 && originY_ == 0 && frame_->HasPixels()) return new FWDrawContext(frame_.get());
    // What is drawn this way is not in the frame, so the next Present covers it within the port's
    // bounds.
    return new FWDrawContext(window->GetWindow());
  }
  return nullptr;
}

}  // namespace Engine3D
