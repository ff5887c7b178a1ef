/*
 * Identifies still pictures by their first bytes and decodes them into a 32-bit frame plus the
 * depth of the source. The kind found by the first step selects the decoder in the second, which
 * does not check it against the content again. JPEG and TIFF are read from the file, while the
 * other formats are loaded whole and decoded from memory. Failures inside the libraries are turned
 * into the program's own exceptions on the way out.
 */
#include "animator/media/vid_stills.h"

#include <algorithm>
#include <cstring>

#include "animator/media/vid_engine_jpg.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_image_limits.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_png.h"

namespace VideoImage {

namespace {

// No picture the program reads comes near this; larger files are refused
// before they are read.
constexpr std::uint32_t kLargestFile = 1u << 30;

// The length is passed in because some magics contain zero bytes, where a C string would end. A
// head too short for the comparison does not match.
bool StartsWith(const std::vector<std::uint8_t>& head, const char* magic, std::size_t length,
                std::size_t at = 0) {
  return head.size() >= at + length && std::memcmp(head.data() + at, magic, length) == 0;
}

std::vector<std::uint8_t> Head(const Atlas::FS_Locator& file, std::uint32_t bytes) {
  Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
  std::vector<std::uint8_t> head(std::min(bytes, stream.GetSize()));
  stream.Read(head.data(), std::uint32_t(head.size()));
  return head;
}

bool NamedTGA(const Atlas::FS_Locator& file) {
  if (file.Kind() == kVid_StillTGA) return true;
  FWDynamicString extension;
  file.GetExtension(extension);
  std::string text(extension.Data(), extension.Length());
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return char(std::tolower(c)); });
  return text == "tga";
}

std::uint32_t Big32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// A PNG's depth: 32 with any alpha (an alpha channel or a tRNS chunk), else
// its palette or grey bits, or 24.
std::int32_t PngDepth(const std::vector<std::uint8_t>& bytes) {
  // The signature takes 8 bytes and the IHDR chunk 25, making 33. Bit depth and colour type sit at
  // offsets 24 and 25.
  if (bytes.size() < 33) return 24;
  const std::uint8_t bits = bytes[24], type = bytes[25];
  if (type == 4 || type == 6) return 32;
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    const std::uint32_t length = Big32(&bytes[at]);
    const std::uint32_t chunk = Big32(&bytes[at + 4]);
    if (chunk == Atlas::MakeFourCC("tRNS")) return 32;
    // A tRNS chunk has to come before the image data, so the search ends at IDAT. The length test
    // stops a damaged chunk from throwing the position off.
    if (chunk == Atlas::MakeFourCC("IDAT") || length > bytes.size()) break;
    // The 12 bytes are the chunk's length, type and checksum: IHDR with 13 data bytes moves the
    // position from 8 to 33.
    at += std::size_t(length) + 12;
  }
  // Grey of 16 bits is reported as 8.
  if (type == 3 || type == 0) return std::min<std::int32_t>(bits, 8);
  return 24;
}

}  // namespace

Atlas::Mov_SizeLimits Vid_MovieLimits() { return {kVid_MaxImageSide, kVid_MaxFramePixels}; }

std::vector<std::uint8_t> Vid_ReadWholeFile(const Atlas::FS_Locator& file) {
  try {
    Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
    const std::uint32_t size = stream.GetSize();
    if (size > kLargestFile) throw Vid_QuickTimeX();
    std::vector<std::uint8_t> bytes(size);
    stream.Read(bytes.data(), size);
    return bytes;
  } catch (const Vid_ExceptionX&) {
    // The program's own exceptions pass unchanged; anything else, a failed allocation included,
    // becomes Vid_QuickTimeX.
    throw;
  } catch (...) {
    throw Vid_QuickTimeX();
  }
}

namespace {

// The movie library's readers in the program's exceptions: a size refused
// is a parsing error, anything else unreadable.
template <class Read>
void Translated(Read read) {
  // The order of the handlers matters: the size refusal must be caught before the catch-all, or it
  // would lose its separate meaning.
  try {
    read();
  } catch (const Vid_ExceptionX&) {
    throw;
  } catch (const Atlas::Mov_SizeX&) {
    throw Vid_ParsingX();
  } catch (...) {
    throw Vid_QuickTimeX();
  }
}

}  // namespace

std::uint32_t Vid_StillKindOf(const Atlas::FS_Locator& file) {
  try {
    // 1024 bytes cover the farthest signature, PICT's, which ends at byte 526. A file that cannot
    // be opened or read ends in the catch below and answers 0.
    const std::vector<std::uint8_t> head = Head(file, 1024);
    if (StartsWith(head, "\x89PNG\r\n\x1a\n", 8)) return kVid_StillPNG;
    if (StartsWith(head, "\xFF\xD8\xFF", 3)) return kVid_StillJPEG;
    if (StartsWith(head, "II*\0", 4) || StartsWith(head, "MM\0*", 4)) return kVid_StillTIFF;
    if (StartsWith(head, "BM", 2) && head.size() >= 26) return kVid_StillBMP;
    // A version 2 picture after the 512-byte header.
    if (StartsWith(head, "\x00\x11\x02\xFF", 4, 522)) return kVid_StillPICT;
    // Tested last because it rests on the name and a plausible header only; a PNG named
    // picture.tga has already been recognised as PNG.
    if (NamedTGA(file) && Atlas::Mov_SaneTgaHeader(head.data(), head.size())) return kVid_StillTGA;
  } catch (...) {
  }
  return 0;
}

void Vid_ReadStill(const Atlas::FS_Locator& file, std::uint32_t kind, Vid_Still& out) {
  out = Vid_Still();
  out.kind = kind;
  // JPEG and TIFF leave before the whole file is loaded, so the file size limit of
  // Vid_ReadWholeFile does not apply to them.
  if (kind == kVid_StillJPEG) return Vid_DecodeJPEGFile(file, out);
  if (kind == kVid_StillTIFF) return Translated([&] { Atlas::Mov_DecodeTiff(file, Vid_MovieLimits(), out); });
  const std::vector<std::uint8_t> bytes = Vid_ReadWholeFile(file);
  if (kind == kVid_StillBMP) return Translated([&] { Atlas::Mov_DecodeBmp(bytes, Vid_MovieLimits(), out); });
  if (kind == kVid_StillTGA) return Translated([&] { Atlas::Mov_DecodeTga(bytes, Vid_MovieLimits(), out); });
  if (kind == kVid_StillPICT) return Vid_DecodePICT(bytes, out);
  if (kind != kVid_StillPNG) throw Vid_QuickTimeX();
  try {
    Atlas::Mov_DecodePng(bytes.data(), bytes.size(), Vid_MovieLimits(), out.frame);
  } catch (...) {
    throw Vid_QuickTimeX();
  }
  // The PNG decoder is handed only the frame, so the depth is taken from the file's bytes.
  out.depth = PngDepth(bytes);
}

void Vid_WriteTIFF(const Atlas::Mov_Frame& frame, const Atlas::FS_Locator& file) {
  Translated([&] { Atlas::Mov_WriteTiff(frame, file); });
}

void Vid_DecodeJPEGFile(const Atlas::FS_Locator& file, Vid_Still& out) {
  JpegReader reader;
  if (!reader.Open(file.PathString())) throw Vid_QuickTimeX();
  out.frame.Allocate(reader.Width(), reader.Height());
  // One missing line fails the whole picture, so a truncated file does not pass as a partly filled
  // frame.
  for (std::int32_t y = 0; y < out.frame.height; ++y)
    if (!reader.NextLineWords(out.frame.Row(y))) throw Vid_QuickTimeX();
  // Describes the source, not the frame: a single component means grey, though the frame still
  // holds 32-bit pixels.
  out.depth = reader.Components() == 1 ? 8 : 24;
  reader.Close();
}

}  // namespace VideoImage
