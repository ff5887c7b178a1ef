/*
 * Reads OpenEXR images band by band and hands out their lines as 32-bit words, as floats or as a
 * cache of half floats. A file's header is walked and checked first, and only then does the
 * library open the file. Open sizes a band and gives it to the reader, each row read takes the
 * next line through LineFloats, and the reader refills the band when a line lies outside it.
 * CacheImage uses the same reader with the cache's own memory as one band of full height.
 */
#include "animator/media/vid_engine_exr.h"

#include <ImfCRgbaFile.h>

#include <algorithm>
#include <cstring>

#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_image_limits.h"
#include "animator/feedback/progress_services.h"
#include "base/byte_order.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"

namespace VideoImage {

namespace {

constexpr float kLargest = 1000000.0f;
constexpr std::int64_t kBandBytes = 6291456;

// The bands and the cache hold four 16-bit values a pixel and are cast to ImfRgba, which works
// only while both have the same size.
static_assert(sizeof(ImfRgba) == 8, "four half floats a pixel");

// The address the library adds (x, y) to so that pixel (xMin, yMin + first)
// of the file lands on `band`; computed on integers, since it usually lies
// outside the band.
ImfRgba* FrameBase(ImfRgba* band, std::int32_t xMin, std::int32_t yMin, std::int32_t first, std::int32_t width) {
  // For xMin 10, yMin 20, first 5 and width 100 the offset is 25 * 100 + 10 = 2510 pixels, so the
  // base lies 20080 bytes before the band. A negative window corner can make the offset negative;
  // the unsigned arithmetic then wraps and the base lies after the band's start.
  const std::int64_t offset = (std::int64_t(yMin) + first) * width + xMin;
  return reinterpret_cast<ImfRgba*>(reinterpret_cast<std::uintptr_t>(band) -
                                    std::uintptr_t(offset) * sizeof(ImfRgba));
}

std::string NativePath(const Atlas::FS_Locator& file) { return file.PathString(); }

// The bytes the library reads for a value of a fixed-size type; 0 for other
// types.
std::uint32_t FixedSize(const std::string& type) {
  static const std::pair<const char*, std::uint32_t> kSizes[] = {
      {"box2i", 16},         {"box2f", 16},  {"v2i", 8},        {"v2f", 8},         {"v2d", 16},     {"v3i", 12},
      {"v3f", 12},           {"v3d", 24},    {"float", 4},      {"int", 4},         {"double", 8},   {"compression", 1},
      {"lineOrder", 1},      {"envmap", 1},  {"m33f", 36},      {"m33d", 72},       {"m44f", 64},    {"m44d", 128},
      {"chromaticities", 32}, {"keycode", 28}, {"timecode", 8}, {"rational", 8},    {"tiledesc", 9}, {"deepImageState", 1}};
  for (const auto& [name, size] : kSizes)
    if (type == name) return size;
  return 0;
}

// The library makes each header attribute (and the line offset table of the
// data window) at the size the file states before it reads it, and reads the
// values of known types by their own layout; so the header is walked here
// first, as the library will walk it.  A single-part scan-line or tiled
// header whose values fit their stated sizes and the file, with a data
// window the program handles.
bool HeaderFits(const std::string& path) {
  try {
    Atlas::Strm_FileStream stream(Atlas::FS_Locator(path.c_str()), Atlas::kStrmRead);
    auto read32 = [&] {
      std::uint8_t word[4];
      stream.Read(word, 4);
      return Atlas::LoadLE32(word);
    };
    if (read32() != 20000630u) return false;
    const std::uint32_t flags = read32();
    if (flags & 0x1800u) return false;  // deep data or several parts
    // Flag 0x400 announces long names, which raises the limit for attribute, type and channel
    // names from 31 to 255 bytes. A longer one raises inside text, and the catch below turns that
    // into false.
    const std::size_t longest = flags & 0x400u ? 255 : 31;
    auto text = [&] {
      std::string out;
      for (std::uint8_t c; (c = Atlas::Strm_Read8(stream)) != 0;) {
        if (out.size() == longest) throw Vid_ParsingX();
        out.push_back(char(c));
      }
      return out;
    };
    bool window = false;
    for (;;) {
      const std::string name = text();
      if (name.empty()) return window;
      const std::string type = text();
      const std::uint32_t size = read32();
      // Checked before start + size is formed, so the end cannot pass the file's end.
      if (size > Atlas::Strm_BytesLeft(stream)) return false;
      const std::uint32_t start = stream.GetPosition(), end = start + size;
      const std::uint32_t fixed = FixedSize(type);
      if (fixed && size != fixed) return false;
      if (name == "dataWindow") {
        if (type != "box2i") return false;
        std::int64_t box[4];
        // The corners are signed and may be negative. Held in 64 bits, their differences cannot
        // overflow: corners -5 and 4 give 4 - (-5) + 1 = 10 pixels.
        for (auto& v : box) v = std::int32_t(read32());
        if (!Vid_ImageSizeAllowed(box[2] - box[0] + 1, box[3] - box[1] + 1)) return false;
        window = true;
      } else if (type == "chlist") {
        // Channels until an empty name, which must end the value.
        while (!text().empty()) {
          if (stream.GetPosition() + 16 > end) return false;
          stream.SetPosition(stream.GetPosition() + 16);
        }
        if (stream.GetPosition() != end) return false;
      } else if (type == "preview") {
        const std::uint64_t width = read32(), height = read32();
        if (size != 8 + width * height * 4) return false;
      } else if (type == "stringvector") {
        // Each string is a 32-bit length and that many bytes. The length is compared with what is
        // left rather than added to the position, so a huge one cannot wrap past the check.
        while (stream.GetPosition() < end) {
          if (end - stream.GetPosition() < 4) return false;
          const std::uint32_t length = read32();
          if (length > end - stream.GetPosition()) return false;
          stream.SetPosition(stream.GetPosition() + length);
        }
      }
      stream.SetPosition(end);
    }
  } catch (...) {
    return false;
  }
}

}  // namespace

Vid_ExrReader::Vid_ExrReader(const std::string& path) {
  // Returning early leaves file_ null and the size 0, which HasFile reports as no file; a refused
  // header does not raise.
  if (!HeaderFits(path)) return;
  ImfInputFile* file = ImfOpenInputFile(path.c_str());
  if (!file) return;
  int xMin = 0, yMin = 0, xMax = -1, yMax = -1;
  ImfHeaderDataWindow(ImfInputHeader(file), &xMin, &yMin, &xMax, &yMax);
  const std::int64_t width = std::int64_t(xMax) - xMin + 1, height = std::int64_t(yMax) - yMin + 1;
  // A window the program cannot hold is no readable file.
  if (!Vid_ImageSizeAllowed(width, height)) {
    // file_ is not set yet, so the destructor would not close this handle.
    ImfCloseInputFile(file);
    return;
  }
  file_ = file;
  hasAlpha_ = (ImfInputChannels(file) & IMF_WRITE_A) != 0;
  xMin_ = xMin;
  yMin_ = yMin;
  width_ = std::int32_t(width);
  height_ = std::int32_t(height);
}

Vid_ExrReader::~Vid_ExrReader() {
  if (file_) ImfCloseInputFile(file_);
}

// The band stays the caller's memory and must outlive its use here; a null band makes Line answer
// null until the next StartBand. The line counter returns to 0 too, so each call restarts
// sequential reading at the top.
void Vid_ExrReader::StartBand(ImfRgba* band, std::int32_t capacity) {
  band_ = band;
  capacity_ = capacity;
  bandFirst_ = bandEnd_ = 0;
  next_ = 0;
}

const ImfRgba* Vid_ExrReader::Line(std::int32_t n) {
  if (!file_ || !band_ || n < 0 || n >= height_) return nullptr;
  if (n < bandFirst_ || n >= bandEnd_) {
    const std::int32_t end = std::int32_t(std::min<std::int64_t>(std::int64_t(n) + capacity_, height_));
    bandFirst_ = bandEnd_ = 0;  // nothing trustworthy is loaded until the read succeeds
    // The library counts lines in the file's own coordinates, so yMin_ is added, and its last line
    // is inclusive, hence end - 1.
    if (!ImfInputSetFrameBuffer(file_, FrameBase(band_, xMin_, yMin_, n, width_), 1, std::size_t(width_)) ||
        !ImfInputReadPixels(file_, yMin_ + n, yMin_ + end - 1))
      throw Vid_ParsingX();
    bandFirst_ = n;
    bandEnd_ = end;
  }
  return band_ + std::size_t(n - bandFirst_) * std::size_t(width_);
}

std::uint32_t Vid_Engine_InventoryEXR::EngineCode() const { return Atlas::MakeFourCC("EXR "); }

bool Vid_Engine_InventoryEXR::AcceptsFileType(std::uint32_t fileType) const {
  return fileType == Atlas::MakeFourCC("EXR ") || fileType == Atlas::MakeFourCC("TEXT");
}

bool Vid_Engine_InventoryEXR::ProbeFile(const Atlas::FS_Locator& file) {
  try {
    return Vid_ExrReader(NativePath(file)).HasFile();
  } catch (...) {
    return false;
  }
}

Vid_Engine* Vid_Engine_InventoryEXR::CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) {
  Vid_RefuseWriting(mode);
  return new Vid_EngineEXR(file);
}

bool Vid_CacheEXR::Allocate(std::int32_t width, std::int32_t height) {
  Empty();
  try {
    halves_.assign(std::size_t(width) * std::size_t(height) * 4, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  bounds_ = FWRect(0, 0, width, height);
  return true;
}

void Vid_CacheEXR::Empty() {
  halves_ = {};
  bounds_ = FWRect();
}

ImfRgba* Vid_CacheEXR::Pixels() { return reinterpret_cast<ImfRgba*>(halves_.data()); }

// The stored order is red, green, blue, alpha, while the caller gets alpha first. The caller keeps
// x, y and count within the bounds; nothing is checked here.
void Vid_CacheEXR::PixelsFloat(std::int32_t x, std::int32_t y, std::int32_t count, float* out) const {
  const auto* p = reinterpret_cast<const ImfRgba*>(halves_.data()) +
                  (std::size_t(y) * std::size_t(bounds_.Width()) + std::size_t(x));
  for (std::int32_t i = 0; i < count; ++i, ++p, out += 4) {
    out[0] = ImfHalfToFloat(p->a);
    out[1] = ImfHalfToFloat(p->r);
    out[2] = ImfHalfToFloat(p->g);
    out[3] = ImfHalfToFloat(p->b);
  }
}

Vid_EngineEXR::Vid_EngineEXR(const Atlas::FS_Locator& file)
    : reader_(std::make_unique<Vid_ExrReader>(NativePath(file))) {}

Vid_EngineEXR::~Vid_EngineEXR() = default;

// An engine without a file can still be asked: it answers depth 24, no alpha, a 256 x 256
// rectangle and format version 0, while IsValid tells the caller that there is no image.
std::int32_t Vid_EngineEXR::Depth() const { return HasFile() && reader_->HasAlpha() ? 32 : 24; }
std::int32_t Vid_EngineEXR::AlphaDepth() const { return HasFile() && reader_->HasAlpha() ? 8 : 0; }

void Vid_EngineEXR::Bounds(FWRect& out) const {
  out = HasFile() ? FWRect(0, 0, reader_->Width(), reader_->Height()) : FWRect(0, 0, 256, 256);
}

void Vid_EngineEXR::DescribeDepth(DepthDescription& out) const {
  if (!HasFile()) {
    out.total = out.colour = out.alpha = "N/A";
    return;
  }
  const bool alpha = reader_->HasAlpha();
  out.total = alpha ? "16 x 4  EXR" : "16 x 3  EXR";
  out.colour = "16 x 3 EXR";
  out.alpha = alpha ? "16  EXR" : "0";
}

std::uint32_t Vid_EngineEXR::FileTypeCode() const { return Atlas::MakeFourCC("EXR "); }
std::int32_t Vid_EngineEXR::FormatVersion() const { return HasFile() ? 2 : 0; }

void Vid_EngineEXR::FormatDescription(FWString& out) const {
  out = HasFile() ? "EXR 16 bits floating point" : "N/A";
}

bool Vid_EngineEXR::IsValid() const { return HasFile(); }

std::int32_t Vid_EngineEXR::BandLines(std::int32_t width, std::int32_t height) {
  const std::int64_t lines = kBandBytes / (std::int64_t(std::max(width, 1)) * 8);
  return std::int32_t(std::clamp<std::int64_t>(lines, 1, std::max(height, 1)));
}

void Vid_EngineEXR::Open(std::int32_t /*frame*/, std::int32_t width) {
  if (!HasFile()) return;
  rowWidth_ = std::clamp(width, 0, reader_->Width());
  const std::int32_t lines = BandLines(reader_->Width(), reader_->Height());
  // The band needs its final size before the reader gets its address, as assign may move the
  // memory. It holds full lines even when rowWidth_ is narrower, because the library fills whole
  // lines.
  band_.assign(std::size_t(lines) * std::size_t(reader_->Width()) * 4, 0);
  reader_->StartBand(reinterpret_cast<ImfRgba*>(band_.data()), lines);
}

// Line n of the band as floats red, green, blue, alpha, limited to 0 .. 1 000 000.
const float* Vid_EngineEXR::LineFloats() {
  const ImfRgba* line = reader_->Line(reader_->NextLine());
  if (!line) return nullptr;
  reader_->SetNextLine(reader_->NextLine() + 1);
  const std::size_t count = std::size_t(reader_->Width()) * 4;
  floats_.resize(count);
  ImfHalfToFloatArray(int(count), &line->r, floats_.data());
  for (float& v : floats_) v = Vid_ClampFloat(v, kLargest);
  return floats_.data();
}

void Vid_EngineEXR::ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (!HasFile() || band_.empty()) return;
  for (std::int32_t i = 0; i < count; ++i, rows = Vid_NextRow(rows, rowStep)) {
    const float* f = LineFloats();
    if (!f) return;
    for (std::int32_t x = 0; x < rowWidth_; ++x, f += 4) rows[x] = Vid_Cache::PlainWord(f[3], f[0], f[1], f[2]);
  }
}

void Vid_EngineEXR::ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (!HasFile() || band_.empty()) return;
  for (std::int32_t i = 0; i < count; ++i, rows = Vid_NextRow(rows, rowStep)) {
    const float* f = LineFloats();
    if (!f) return;
    float* out = rows;
    for (std::int32_t x = 0; x < rowWidth_; ++x, f += 4, out += 4) {
      out[0] = f[3];
      out[1] = f[0];
      out[2] = f[1];
      out[3] = f[2];
    }
  }
}

void Vid_EngineEXR::Close() {
  band_ = {};
  // The reader still holds the old band's address, so it is told to drop it along with the loaded
  // range.
  if (HasFile()) reader_->StartBand(nullptr, 0);
}

Vid_Cache* Vid_EngineEXR::CacheImage(Vid_Cache* reuse, std::int32_t /*frame*/) {
  if (!HasFile()) return nullptr;
  auto* given = dynamic_cast<Vid_CacheEXR*>(reuse);
  std::unique_ptr<Vid_CacheEXR> made;
  Vid_CacheEXR* cache = given;
  if (!cache) {
    made = std::make_unique<Vid_CacheEXR>();
    cache = made.get();
  }
  const std::int32_t height = reader_->Height();
  ProgressPhaseScope phase("Reading Image", "Line", 0, height, 60);
  try {
    if (!cache->Allocate(reader_->Width(), height)) return nullptr;
    // One band of the whole height: the image comes in one request.
    reader_->StartBand(cache->Pixels(), height);
    reader_->Line(0);
  } catch (...) {
    cache->Empty();
    reader_->StartBand(nullptr, 0);
    return nullptr;
  }
  // Detaches the reader from memory the cache's owner may free. Rows of an earlier Open can no
  // longer be read either; the caller has to Open again.
  reader_->StartBand(nullptr, 0);
  made.release();
  return cache;
}

}  // namespace VideoImage
