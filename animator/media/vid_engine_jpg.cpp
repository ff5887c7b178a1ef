/*
 * Decodes JPEG files line by line through a reader that owns the file handle and tracks whether it
 * is unopened, decoding, finished or failed. The engine keeps only the path at first and opens the
 * reader on demand, from Depth, Bounds or Open. Lines come strictly in order, so starting over
 * takes a Close followed by a new open.
 */
#include "animator/media/vid_engine_jpg.h"

#include <algorithm>
#include "animator/media/vid_image_limits.h"
#include "base/fourcc.h"

namespace VideoImage {

namespace {

Atlas::Mov_SizeLimits ImageLimits() { return {kVid_MaxImageSide, kVid_MaxFramePixels}; }

}  // namespace

JpegReader::~JpegReader() { Close(); }

void JpegReader::CloseFile() {
  if (file_) std::fclose(file_);
  // Cleared so that a second call does nothing.
  file_ = nullptr;
}

bool JpegReader::Open(const std::string& path) {
  // An open decode is reused as long as no line has been taken; after that the call reports false
  // and the reader must be closed first.
  if (state_ == kDecoding) return decoder_.LinesRead() == 0;
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) {
    state_ = kFailed;
    return false;
  }
  // The image size is checked before the library makes its buffers.
  if (!decoder_.StartFile(file_, ImageLimits())) {
    CloseFile();
    state_ = kFailed;
    return false;
  }
  state_ = kDecoding;
  return true;
}

const std::uint8_t* JpegReader::NextLine() {
  if (state_ != kDecoding) return nullptr;
  const std::uint8_t* line = decoder_.NextLine();
  if (!line) {
    // A library error while lines are read ends the decode.
    CloseFile();
    // Later line requests then return at once, until the file is opened again.
    state_ = kFailed;
  }
  return line;
}

bool JpegReader::NextLineWords(std::uint32_t* out) {
  if (state_ != kDecoding) return false;
  if (!decoder_.NextLineWords(out)) {
    CloseFile();
    state_ = kFailed;
    return false;
  }
  return true;
}

void JpegReader::Close() {
  // A failed reader keeps its state, as its file is already closed.
  if (state_ != kDecoding) return;
  // The decoder reads from the file, so it ends before the file is closed.
  decoder_.End();
  CloseFile();
  state_ = kFinished;
}

std::uint32_t Vid_Engine_InventoryJPG::EngineCode() const { return Atlas::MakeFourCC("JPEG"); }

bool Vid_Engine_InventoryJPG::AcceptsFileType(std::uint32_t fileType) const {
  return fileType == Atlas::MakeFourCC("JPEG");
}

bool Vid_Engine_InventoryJPG::ProbeFile(const Atlas::FS_Locator& file) {
  try {
    const std::string path = file.PathString();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::uint8_t magic[2] = {0, 0};
    // The two bytes every JPEG stream starts with are a cheap test before the library is set up to
    // parse the header.
    const bool marker = std::fread(magic, 1, 2, f) == 2 && magic[0] == 0xFF && magic[1] == 0xD8;
    std::fclose(f);
    if (!marker) return false;
    JpegReader reader;
    return reader.Open(path);
  } catch (...) {
    return false;
  }
}

Vid_Engine* Vid_Engine_InventoryJPG::CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) {
  Vid_RefuseWriting(mode);
  return new Vid_EngineJPG(file);
}

Vid_EngineJPG::Vid_EngineJPG(const Atlas::FS_Locator& file) : path_(file.PathString()) {}

Vid_EngineJPG::~Vid_EngineJPG() = default;

std::int32_t Vid_EngineJPG::Depth() const {
  // Only a reader that was never opened is opened here; after a Close the component count already
  // known is used.
  if (reader_.GetState() == JpegReader::kNotOpened) reader_.Open(path_);
  return reader_.Components() == 1 ? 8 : 24;
}

void Vid_EngineJPG::Bounds(FWRect& out) const {
  // Unlike Depth, this opens a finished reader again and leaves it decoding.
  if (reader_.GetState() != JpegReader::kDecoding) reader_.Open(path_);
  out = FWRect(0, 0, reader_.Width(), reader_.Height());
}

std::uint32_t Vid_EngineJPG::FileTypeCode() const { return Atlas::MakeFourCC("JPG "); }

// The result is dropped: if opening fails, ReadRows finds no line and leaves the caller's rows
// untouched.
void Vid_EngineJPG::Open(std::int32_t /*frame*/, std::int32_t /*width*/) { reader_.Open(path_); }

void Vid_EngineJPG::ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  const std::int32_t width = reader_.Width();
  // Each row takes the image's width; the caller's row step bounds it.
  const bool whole = rowStep <= 0 || rowStep / 4 >= width;
  // The step is in bytes and a pixel takes 4, so a step of 256 with an image width of 100 yields
  // 64 pixels.
  const std::int32_t pixels = whole ? width : std::int32_t(rowStep / 4);
  for (std::int32_t i = 0; i < count; ++i, rows = Vid_NextRow(rows, rowStep)) {
    if (whole) {
      if (!reader_.NextLineWords(rows)) return;
      continue;
    }
    // The decoder delivers full lines, which would run past a shorter row, so they go through a
    // buffer and are cut.
    words_.resize(std::size_t(width));
    if (!reader_.NextLineWords(words_.data())) return;
    std::copy_n(words_.data(), pixels, rows);
  }
}

void Vid_EngineJPG::Close() { reader_.Close(); }

}  // namespace VideoImage
