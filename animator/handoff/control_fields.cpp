/*
 * Encodes the fields that control records are built from, writing straight to the caller's stream.
 * File references pass through the shared name table, and may also join a gathered list reached
 * through one global pointer. Sizes unknown in advance get a placeholder that SizeWord patches
 * later, which needs a stream that can seek back.
 */
#include "animator/handoff/control_fields.h"

#include <exception>

#include "animator/handoff/file_table_builder.h"

namespace {
// Borrowed, never freed here: whoever sets it must reset it to null before the list goes away.
GatheredFileList* gGathered = nullptr;
}

std::int32_t WriteFileIndex(Atlas::Strm_Stream& stream, const Atlas::FS_Locator& locator, std::uint32_t usage) {
  const std::int32_t index = ControlFileNames().FileTableAdd(locator, usage);
  Atlas::Strm_Write32(stream, std::uint32_t(index));
  return index;
}

std::int32_t WriteFileIndexNoted(Atlas::Strm_Stream& stream, const Atlas::FS_Locator& locator, std::uint32_t usage,
                                 bool note) {
  const std::int32_t index = WriteFileIndex(stream, locator, usage);
  if (note && gGathered) GatheredFiles_AddUnique(*gGathered, locator);
  return index;
}

void SetGatheredFiles(GatheredFileList* list) { gGathered = list; }
GatheredFileList* GatheredFiles() { return gGathered; }

void GatheredFiles_AddUnique(GatheredFileList& list, const Atlas::FS_Locator& locator) {
  // A linear search keeps the files in first-seen order.
  for (const Atlas::FS_Locator& l : list)
    if (l.Equals(locator)) return;
  list.push_back(locator);
}

// The position is taken before the placeholder is written, so at_ points at the size word itself.
SizeWord::SizeWord(Atlas::Strm_Stream& stream) : stream_(stream), at_(stream.GetPosition()) {
  Atlas::Strm_Write32(stream_, 0);
}

SizeWord::~SizeWord() {
  // Left by an exception: the stream is abandoned with the write.
  if (open_ && std::uncaught_exceptions() == 0) Close();
}

std::uint32_t SizeWord::Close() {
  // Cleared first so that the destructor won't patch again and count bytes written after an
  // explicit Close.
  open_ = false;
  // The 4 is the size word itself: at_ 100 and position 124 give 20.
  const std::uint32_t size = stream_.GetPosition() - at_ - 4;
  // Returns the stream to its end afterwards; otherwise the next write would overwrite the
  // payload.
  Atlas::Strm_PositionGuard back(stream_, at_);
  Atlas::Strm_Write32(stream_, size);
  return size;
}

void WriteColor(Atlas::Strm_Stream& stream, const Atlas::ColorARGB& color) {
  for (std::uint8_t byte : {color.alpha, color.red, color.green, color.blue}) Atlas::Strm_Write8(stream, byte);
}

void WriteColor16(Atlas::Strm_Stream& stream, const Atlas::ColorARGB& color) {
  // Multiplying by 257 repeats the byte in both halves, so 255 reaches the full 65535 and 128
  // becomes 32896.
  for (std::uint8_t byte : {color.alpha, color.red, color.green, color.blue})
    Atlas::Strm_Write16(stream, std::uint16_t(byte * 257));
}

void WriteMatrix16(Atlas::Strm_Stream& stream, const Atlas::Matrix4& matrix) {
  for (const auto& row : matrix.m)
    for (double v : row) Atlas::Strm_WriteDouble(stream, v);
}
