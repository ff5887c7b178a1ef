/*
 * Writes frames through the one engine picked at construction by the locator's kind. WriteFrame
 * runs BeginWrite, WriteRows and EndWrite for a whole image, while callers with separate rows make
 * those three calls themselves, in that order.
 */
#include "animator/media/vid_output.h"

#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_registry.h"
#include "framework/draw/image_buffer.h"

namespace VideoImage {

Vid_Output::Vid_Output(const Atlas::FS_Locator& file, bool dropAlpha)
    : engine_(Vid_SelectWriteEngine(file)), dropAlpha_(dropAlpha) {}

Vid_Output::~Vid_Output() = default;

void Vid_Output::SetBackgroundColor(const float bgra[4]) { engine_->SetBackgroundColor(bgra); }

void Vid_Output::SetBackgroundColor(const std::uint8_t bgra[4]) { engine_->SetBackgroundColor(bgra); }

void Vid_Output::WriteFrame(const ImageBuffer& image, float frameTime) {
  // Engines take rows of 32-bit pixels only.
  if (image.GetDepth() != 32 || !image.HasPixels()) throw Vid_ExceptionX();
  // With dropAlpha_ only the announced depth falls to 24; the rows passed on are still 32-bit
  // pixels.
  engine_->BeginWrite(image.Width(), image.Height(), dropAlpha_ ? 24 : 32, frameTime);
  engine_->WriteRows(image.Row32(0), image.Height(), image.GetRowBytes());
  engine_->EndWrite();
}

void Vid_Output::BeginWrite(std::int32_t width, std::int32_t height, std::int32_t depth, float frameTime) {
  // The caller's depth goes through as given; dropAlpha_ counts only in WriteFrame.
  engine_->BeginWrite(width, height, depth, frameTime);
}

void Vid_Output::WriteRows(const std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  engine_->WriteRows(rows, count, rowStep);
}

void Vid_Output::EndWrite() { engine_->EndWrite(); }

}  // namespace VideoImage
