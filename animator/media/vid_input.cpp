/*
 * Puts one engine behind a fixed reading interface, so callers need not know the format or whether
 * an engine exists. Queries and row calls forward to the engine, while the whole-frame calls go
 * through static helpers that take the engine as a parameter, which lets a derived reader use them
 * with its own. Row reading is stateful: Open chooses frame and width, the reads follow, and Close
 * ends them. UseCache swaps the engine in place, after which the same calls reach the cache
 * engine.
 */
#include "animator/media/vid_input.h"

#include <vector>

#include "animator/media/vid_cache_registry.h"
#include "animator/media/vid_engine_cache.h"
#include "animator/media/vid_image_limits.h"
#include "animator/media/vid_registry.h"
#include "framework/draw/image_buffer.h"

namespace VideoImage {

Vid_Input::Vid_Input(const Atlas::FS_Locator& file) : engine_(CheckedEngine(Vid_SelectReadEngine(file))) {}

Vid_Input::~Vid_Input() {
  try {
    // Closes a reading the caller left open or an exception cut short. The exception is swallowed
    // because one leaving a destructor would end the program.
    if (engine_) engine_->Close();
  } catch (...) {
    // Nothing is left to report a failed close to.
  }
}

std::unique_ptr<Vid_Engine> Vid_Input::CheckedEngine(std::unique_ptr<Vid_Engine> engine) {
  // A null engine passes through unchecked; the size test needs an open engine to ask.
  if (engine) {
    FWRect bounds;
    engine->Bounds(bounds);
    Vid_CheckImageSize(bounds);
  }
  return engine;
}

float Vid_Input::FrameTime() const { return engine_ ? engine_->FrameTime() : 0.0f; }
std::int32_t Vid_Input::Depth() const { return engine_ ? engine_->Depth() : 0; }
std::int32_t Vid_Input::AlphaDepth() const { return engine_ ? engine_->AlphaDepth() : 0; }
std::int32_t Vid_Input::FrameCount() const { return engine_ ? engine_->FrameCount() : 0; }

std::int32_t Vid_Input::Width() const {
  FWRect bounds;
  // Goes through the virtual Bounds, so a derived reader that overrides Bounds gets a matching
  // width without overriding this too.
  Bounds(bounds);
  return bounds.Width();
}

std::int32_t Vid_Input::Height() const {
  FWRect bounds;
  Bounds(bounds);
  return bounds.Height();
}

void Vid_Input::Bounds(FWRect& out) const {
  // Reset first, so that without an engine the caller gets an empty rectangle and not its old
  // contents.
  out = FWRect();
  if (engine_) engine_->Bounds(out);
}

void Vid_Input::DescribeDepth(DepthDescription& out) const {
  out = DepthDescription();
  if (engine_) engine_->DescribeDepth(out);
}

bool Vid_Input::IsDynamic() const { return engine_ && engine_->IsDynamic(); }
std::uint32_t Vid_Input::FileTypeCode() const { return engine_ ? engine_->FileTypeCode() : 0; }
std::int32_t Vid_Input::FormatVersion() const { return engine_ ? engine_->FormatVersion() : 0; }

void Vid_Input::FormatDescription(FWString& out) const {
  out.SetLength(0);
  if (engine_) engine_->FormatDescription(out);
}

void Vid_Input::GetBackgroundColor(float bgra[4]) const {
  for (int i = 0; i < 4; ++i) bgra[i] = 0.0f;
  if (engine_) engine_->GetBackgroundColor(bgra);
}

void Vid_Input::GetBackgroundColor(std::uint8_t bgra[4]) const {
  for (int i = 0; i < 4; ++i) bgra[i] = 0;
  if (engine_) engine_->GetBackgroundColor(bgra);
}

// Reads the frame one row at a time into a 32-bit scratch row and reduces each pixel to one float,
// so no full colour frame is held in memory.
void Vid_Input::ReadChannel(Vid_Engine& engine, std::int32_t frame, Vid_ChannelImage& image) {
  const std::int32_t width = image.Width(), height = image.Height();
  // An image without size or pixels returns before Open, leaving the engine untouched.
  if (width <= 0 || height <= 0 || !image.Pixels()) return;
  std::vector<std::uint32_t> row(std::size_t(width), 0u);
  const Vid_ChannelConverter* converter = image.Converter();
  engine.Open(frame, width);
  float* out = image.Pixels();
  // RowStep counts floats here, so it is added to the float pointer directly; the engine's row
  // step on the next line is in bytes.
  for (std::int32_t y = 0; y < height; ++y, out += image.RowStep()) {
    engine.ReadRows(row.data(), 1, std::ptrdiff_t(width) * 4);
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint32_t pixel = row[std::size_t(x)];
      // Without a converter, 0x00FF8000 has the green byte 0x80 and stores 128 / 255, about 0.502.
      out[x] = converter ? converter->Convert(pixel) : float((pixel >> 8) & 0xFF) * (1.0f / 255.0f);
    }
  }
  engine.Close();
}

void Vid_Input::ReadFloat(Vid_Engine& engine, std::int32_t frame, Vid_RBuffer& buffer) {
  if (buffer.Width() <= 0 || buffer.Height() <= 0 || !buffer.Pixels()) return;
  engine.Open(frame, buffer.Width());
  // This buffer's row step is already in bytes, so it is passed on unscaled.
  engine.ReadRowsFloat(buffer.Pixels(), buffer.Height(), buffer.RowStep());
  engine.Close();
}

void Vid_Input::ReadImage(Vid_Engine& engine, std::int32_t frame, ImageBuffer& image) {
  // The rows are written as 32-bit pixels, so an image of any other depth is left unchanged.
  if (!image.HasPixels() || image.GetDepth() != 32) return;
  engine.Open(frame, image.Width());
  engine.ReadRows(image.Row32(0), image.Height(), image.GetRowBytes());
  engine.Close();
}

void Vid_Input::ReadFrameChannel(std::int32_t frame, Vid_ChannelImage& image) {
  if (engine_) ReadChannel(*engine_, frame, image);
}

void Vid_Input::ReadFrameFloat(std::int32_t frame, Vid_RBuffer& buffer) {
  if (engine_) ReadFloat(*engine_, frame, buffer);
}

void Vid_Input::ReadFrame(std::int32_t frame, ImageBuffer& image) {
  if (engine_) ReadImage(*engine_, frame, image);
}

void Vid_Input::Open(std::int32_t frame, std::int32_t width) {
  if (engine_) engine_->Open(frame, width);
}

void Vid_Input::ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (engine_) engine_->ReadRowsFloat(rows, count, rowStep);
}

void Vid_Input::ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (engine_) engine_->ReadRows(rows, count, rowStep);
}

void Vid_Input::Close() {
  if (engine_) engine_->Close();
}

void Vid_Input::EnableOption() {
  if (engine_) engine_->EnableOption();
}

void Vid_Input::DisableOption() {
  if (engine_) engine_->DisableOption();
}

bool Vid_Input::IsValid() const { return engine_ && engine_->IsValid(); }

Vid_Cache* Vid_Input::CacheImage(Vid_Cache* reuse, std::int32_t frame) {
  return engine_ ? engine_->CacheImage(reuse, frame) : nullptr;
}

Vid_Cache* Vid_Input::GetCache() const { return engine_ ? engine_->GetCache() : nullptr; }

bool Vid_Input::UseCache(Vid_FileLocator& source, std::int32_t frame, std::uint32_t userId, bool matchNumber,
                         bool matchLocator) {
  // The cache is made from the current engine, so a missing or invalid one ends the attempt before
  // a cache is acquired.
  if (!engine_ || !engine_->IsValid()) return false;
  Vid_Cache* cache = Vid_CacheAcquire(source, this, frame, userId, matchNumber, matchLocator);
  if (!cache) return false;
  // The cache engine is built while the old engine still exists; the assignment then destroys the
  // old one. Pointers taken earlier from Engine() are invalid from here on.
  engine_ = std::make_unique<Vid_EngineCache>(*engine_, *cache);
  return true;
}

}  // namespace VideoImage
