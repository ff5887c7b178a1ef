/*
 * Stores a file locator as chunks inside a FORM and reads it back. The plain chunk comes first and
 * a wide copy follows only when a component needs it, so reading the chunks in order lets the wide
 * copy replace the plain one. The image variants share the same chunk code and add one word for
 * the sequence flag.
 */
#include "animator/files/locator_forms.h"

#include <vector>

#include "animator/files/object_file_format.h"
#include "animator/media/vid_file_locator.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr FourCC kLctr = MakeFourCC("lctr");
constexpr FourCC kUctr = MakeFourCC("uctr");
constexpr FourCC kMult = MakeFourCC("mult");
// Characters of one wide component at most; a UTF-16 unit takes up to three
// UTF-8 bytes.
constexpr std::uint32_t kWideComponentBytes = 1024 * 3;

// In UTF-8 a character outside ASCII consists of bytes of 0x80 and above, so one such byte decides
// it.
bool NeedsWideForm(const Atlas::FS_Locator& locator) {
  for (std::uint32_t i = 0; i < locator.Count(); ++i) {
    const FWDynamicString& c = locator.At(i);
    for (std::uint32_t k = 0; k < c.Length(); ++k)
      if (static_cast<unsigned char>(c.Data()[k]) >= 0x80) return true;
  }
  return false;
}

void WriteLocatorChunks(Strm_Stream& s, const Atlas::FS_Locator& locator) {
  {
    // The inner block closes this chunk before the next one opens, so the two lie side by side and
    // not nested.
    ChunkScope chunk(s, kLctr);
    Atlas::FS_WriteLocator(s, locator);
    chunk.Complete();
  }
  if (!NeedsWideForm(locator)) return;
  ChunkScope chunk(s, kUctr);
  Atlas::Strm_Write32(s, locator.Kind());
  Atlas::Strm_Write32(s, locator.Count());
  for (std::uint32_t i = 0; i < locator.Count(); ++i) Atlas::Strm_WriteWideString(s, locator.At(i));
  chunk.Complete();
}

// The wide components replace the others only when every one was read.
void ReadWideLocator(Strm_Stream& s, Atlas::FS_Locator& locator) {
  const std::uint32_t kind = Atlas::Strm_Read32(s);
  const std::uint32_t count = Atlas::Strm_Read32(s);
  // The kind is taken over at once, so it stays even when a component below can't be read and the
  // plain components are kept.
  locator.SetKind(kind);
  // Each component takes at least its two words.
  if (count > Atlas::Strm_BytesLeft(s) / 8) throw Atlas::Strm_FormatErrorX();
  Atlas::FS_Locator wide;
  wide.SetKind(kind);
  for (std::uint32_t i = 0; i < count; ++i) {
    FWDynamicString component;
    if (!Atlas::Strm_ReadWideString(s, component, kWideComponentBytes)) return;
    wide.Append(component);
  }
  locator = wide;
}

bool HasLeaf(const Atlas::FS_Locator& locator) { return !locator.IsEmpty() && locator.Leaf().Length() > 0; }

// Reads the locator chunks of a FORM body; `mult` takes the 'mult' word.
bool ReadLocatorChunks(Strm_Stream& s, std::uint32_t size, Atlas::FS_Locator& locator, bool* mult) {
  // Starts from an empty locator of kind 0, so a FORM without locator chunks leaves nothing of the
  // caller's earlier value.
  locator.Clear();
  locator.SetKind(0);
  std::uint32_t left = size;
  FactChunk c;
  while (NextFactChunk(s, left, c)) {
    const FourCC id = c.id;
    const std::uint32_t length = c.size;
    // Unknown chunks are stepped over by their size, which keeps the reader in place for the next
    // one.
    if (id != kLctr && id != kUctr && id != kMult) {
      Atlas::StreamSkip(s, std::int32_t(length));
      continue;
    }
    // Each chunk is read from its own bytes, so that no count inside it
    // reaches past the chunk.
    std::vector<std::uint8_t> body = ReadChunkBody(s, length);
    Atlas::Strm_MemoryStream chunk(body.data(), std::uint32_t(body.size()));
    if (id == kLctr) Atlas::FS_ReadLocator(chunk, locator);
    else if (id == kUctr) ReadWideLocator(chunk, locator);
    else if (mult && length >= 4) *mult = Atlas::Strm_Read32(chunk) == 1;
  }
  return HasLeaf(locator);
}

}  // namespace

void WriteLocatorForm(Strm_Stream& s, FourCC formType, const Atlas::FS_Locator& locator) {
  FormScope form(s, formType);
  WriteLocatorChunks(s, locator);
  form.Complete();
}

bool ReadLocatorForm(Strm_Stream& s, std::uint32_t size, Atlas::FS_Locator& locator) {
  return ReadLocatorChunks(s, size, locator, nullptr);
}

void WriteSequenceLocatorForm(Strm_Stream& s, FourCC formType, const VideoImage::Vid_FileLocator& image) {
  FormScope form(s, formType);
  WriteLocatorChunks(s, image.Locator());
  ChunkScope chunk(s, kMult);
  Atlas::Strm_Write32(s, image.IsSequence() ? 1 : 0);
  chunk.Complete();
  form.Complete();
}

bool ReadSequenceLocatorForm(Strm_Stream& s, std::uint32_t size, VideoImage::Vid_FileLocator& image) {
  Atlas::FS_Locator locator;
  bool mult = false;
  const bool found = ReadLocatorChunks(s, size, locator, &mult);
  // The source is set even when no leaf was found, so the image then takes the empty or leafless
  // locator and the result tells the caller.
  image.SetSource(locator, mult);
  return found;
}
