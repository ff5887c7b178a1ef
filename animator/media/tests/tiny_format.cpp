/*
 * Writes and reads images of a toy format and registers seven inventory doubles whose engines work
 * on it. Control runs from a TinyInventory, which accepts a file by type or by its first four
 * bytes, to the TinyEngine it creates. That engine either serves rows straight from the file or
 * gathers them in memory and hands them to Write at the end. Engines report to one process-wide
 * Journal that tests read, and InventoryAt gives null until RegisterSevenInventories has run.
 */
#include "animator/media/tests/tiny_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "animator/media/vid_registry.h"
#include "base/files/fs_file_types.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"

namespace TinyFormat {

namespace {

using namespace VideoImage;

// Four magic bytes plus four 32-bit words; Seek counts pixel offsets from here.
constexpr std::uint32_t kHeaderBytes = 20;

void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift));
}

// The cast to an unsigned byte keeps a char such as 0xFF from sign-extending over the bytes
// already gathered. A read past the end throws std::out_of_range through at().
std::uint32_t Get32(const std::string& in, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | std::uint8_t(in.at(at + i));
  return v;
}

// A file that can't be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads and writes tiny files; one engine a file.
class TinyEngine : public Vid_Engine {
 public:
  // Read mode leaves the stream just after the header and accepts any magic. In write mode header_
  // stays all zero until BeginWrite fills it.
  TinyEngine(const Atlas::FS_Locator& file, std::int32_t mode, std::uint32_t code)
      : file_(file), mode_(mode), code_(code) {
    if (mode == kVid_Read) {
      stream_ = std::make_unique<Atlas::Strm_FileStream>(file, Atlas::kStrmRead);
      stream_->Read(magic_.data(), 4);
      header_.width = Atlas::Strm_Read32(*stream_);
      header_.height = Atlas::Strm_Read32(*stream_);
      header_.frames = Atlas::Strm_Read32(*stream_);
      header_.depth = Atlas::Strm_Read32(*stream_);
    } else {
      // Writing creates the file at once, as the still formats do.
      Atlas::Strm_FileStream create(file, Atlas::kStrmWrite);
    }
    // Counted last, so a constructor that throws while opening or reading the file leaves no
    // trace, and enginesCreated stays in step with the destructor's count.
    ++TheJournal().enginesCreated;
    TheJournal().lastCreator = code;
    TheJournal().lastMode = mode;
  }
  ~TinyEngine() override { ++TheJournal().enginesDestroyed; }

  float FrameTime() const override { return 1.0f; }
  std::int32_t Depth() const override { return std::int32_t(header_.depth); }
  std::int32_t AlphaDepth() const override { return header_.depth == 32 ? 8 : 0; }
  std::int32_t FrameCount() const override { return std::int32_t(header_.frames); }
  void Bounds(FWRect& out) const override { out = FWRect(0, 0, int(header_.width), int(header_.height)); }
  bool IsDynamic() const override { return false; }
  std::uint32_t FileTypeCode() const override { return code_; }
  std::int32_t FormatVersion() const override { return 1000; }
  void FormatDescription(FWString& out) const override { out = Atlas::FourCCText(code_).c_str(); }
  void SetBackgroundColor(const float bgra[4]) override { std::copy_n(bgra, 4, background_.begin()); }
  void SetBackgroundColor(const std::uint8_t bgra[4]) override {
    for (int i = 0; i < 4; ++i) background_[std::size_t(i)] = float(bgra[i]) / 255.0f;
  }
  void GetBackgroundColor(float bgra[4]) const override { std::copy_n(background_.begin(), 4, bgra); }
  // The fraction is dropped, not rounded: 0.5 gives 127.
  void GetBackgroundColor(std::uint8_t bgra[4]) const override {
    for (int i = 0; i < 4; ++i) bgra[i] = std::uint8_t(background_[std::size_t(i)] * 255.0f);
  }

  // Frames count from 1 and are clamped, not refused: in a file of 3 frames, 0 opens frame 1 and 9
  // opens frame 3. A header with no frames is treated as having one. The width is cut to the
  // image's, so a wider request leaves the rest of the caller's row untouched.
  void Open(std::int32_t frame, std::int32_t width) override {
    frame_ = std::clamp<std::int64_t>(frame, 1, std::max<std::uint32_t>(header_.frames, 1));
    width_ = std::clamp<std::int64_t>(width, 0, header_.width);
    row_ = 0;
    // The journal keeps the number asked for, before clamping.
    TheJournal().lastOpenFrame = frame;
  }
  // Continues from the row where the last call stopped and ends quietly at the image's height,
  // leaving further rows of the buffer as they were. rowStep is in bytes.
  void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override {
    auto* out = reinterpret_cast<std::uint8_t*>(rows);
    for (; count > 0 && row_ < header_.height; --count, ++row_, out += rowStep) {
      // Needed for every row: when width_ is less than the image's width, the previous row's reads
      // stop short of the next row's start.
      Seek();
      auto* pixels = reinterpret_cast<std::uint32_t*>(out);
      for (std::int64_t x = 0; x < width_; ++x) pixels[x] = Atlas::Strm_Read32(*stream_);
      ++TheJournal().rowsRead;
    }
  }
  // Stores four floats a pixel in the order alpha, red, green, blue: 0x80FF0000 becomes 128/255,
  // 1, 0, 0. These rows are not added to rowsRead.
  void ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) override {
    auto* out = reinterpret_cast<std::uint8_t*>(rows);
    for (; count > 0 && row_ < header_.height; --count, ++row_, out += rowStep) {
      Seek();
      auto* f = reinterpret_cast<float*>(out);
      for (std::int64_t x = 0; x < width_; ++x, f += 4) {
        const std::uint32_t p = Atlas::Strm_Read32(*stream_);
        for (int c = 0; c < 4; ++c) f[c] = float((p >> (24 - 8 * c)) & 0xFF) * (1.0f / 255.0f);
      }
    }
  }
  void Close() override {}

  void SetPalette(std::int32_t, const float*) override {}
  void SetPalette(std::int32_t, const std::uint32_t*) override {}
  void SetPalette(std::int32_t, const std::uint8_t*) override {}
  // Must come before WriteRows, which takes the number of pixels to copy from header_.width.
  // Clearing written_ drops the rows of an earlier picture.
  void BeginWrite(std::int32_t width, std::int32_t height, std::int32_t depth, float) override {
    header_ = {std::uint32_t(width), std::uint32_t(height), 1, std::uint32_t(depth)};
    written_.clear();
    TheJournal().beginWriteDepth = depth;
  }
  void WriteRows(const std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override {
    const auto* in = reinterpret_cast<const std::uint8_t*>(rows);
    for (; count > 0; --count, in += rowStep) {
      const auto* pixels = reinterpret_cast<const std::uint32_t*>(in);
      written_.insert(written_.end(), pixels, pixels + header_.width);
    }
  }
  // Nothing reaches the disk until here, where the whole file is replaced. Its magic is the text
  // of the engine code, not the spec's magic: they match for 'TWDI', but a 'MooV' engine writes
  // "MooV" while its probe looks for "moov".
  void EndWrite() override {
    const std::string code = Atlas::FourCCText(code_);
    Write(file_.PathString(), code.c_str(), header_.width, header_.height, {written_}, header_.depth);
  }
  void EnableOption() override {}
  void DisableOption() override {}

 private:
  void Seek() {
    // For an image 4 wide and 3 high, row 1 of frame 2 is at 20 + ((1 * 3 + 1) * 4) * 4 = 84. The
    // 64-bit sum lets the next line see an offset beyond 32 bits before the cast would cut it
    // down.
    const std::uint64_t at = kHeaderBytes + ((std::uint64_t(frame_ - 1) * header_.height + row_) * header_.width) * 4;
    if (at > 0xFFFFFFFFu) throw std::runtime_error("beyond the test format's reach");
    stream_->SetPosition(std::uint32_t(at));
  }

  Atlas::FS_Locator file_;
  std::int32_t mode_;
  std::uint32_t code_;
  // Null in an engine made for writing, so the row readers need read mode.
  std::unique_ptr<Atlas::Strm_FileStream> stream_;
  std::array<char, 4> magic_{};
  Header header_;
  std::array<float, 4> background_{};
  std::int64_t frame_ = 1, width_ = 0;
  std::uint32_t row_ = 0;
  Frame written_;
};

// Pointers for lookup only; the registry owns the inventories. A slot is null until filled.
std::array<TinyInventory*, 7>& Registered() {
  static std::array<TinyInventory*, 7> registered{};
  return registered;
}

}  // namespace

// Takes exactly four bytes from magic. Frame sizes aren't compared with width and height, so a
// test can build a header that claims more pixels than follow.
std::string Bytes(const char* magic, std::uint32_t width, std::uint32_t height, const std::vector<Frame>& frames,
                  std::uint32_t depth) {
  std::string out(magic, 4);
  Put32(out, width);
  Put32(out, height);
  Put32(out, std::uint32_t(frames.size()));
  Put32(out, depth);
  for (const Frame& frame : frames)
    for (std::uint32_t p : frame) Put32(out, p);
  return out;
}

void Write(const std::string& path, const char* magic, std::uint32_t width, std::uint32_t height,
           const std::vector<Frame>& frames, std::uint32_t depth) {
  // The temporary stream closes at the end of the statement, so the file is complete when Write
  // returns.
  std::ofstream(path, std::ios::binary) << Bytes(magic, width, height, frames, depth);
}

Frame Filled(std::uint32_t width, std::uint32_t height, std::uint32_t pixel) {
  return Frame(std::size_t(width) * height, pixel);
}

// Ignores the magic. A file too short for its header, or for the first frame when one is asked
// for, throws std::out_of_range.
Header ReadBack(const std::string& path, Frame* firstFrame) {
  const std::string bytes = ReadAll(path);
  Header h{Get32(bytes, 4), Get32(bytes, 8), Get32(bytes, 12), Get32(bytes, 16)};
  if (firstFrame) {
    firstFrame->clear();
    for (std::size_t i = 0; i < std::size_t(h.width) * h.height; ++i) firstFrame->push_back(Get32(bytes, 20 + 4 * i));
  }
  return h;
}

// Shared by all engines and not reset here, so counts carry over from one test to the next.
Journal& TheJournal() {
  static Journal journal;
  return journal;
}

TinyInventory::TinyInventory(InventorySpec spec) : spec_(std::move(spec)) {
  if (spec_.hasCompressor) compressor_ = std::make_unique<CountingCompressor>();
}

std::uint32_t TinyInventory::EngineCode() const {
  // The closing zero makes five characters, the same shape as a literal such as "TWDI".
  return Atlas::MakeFourCC({spec_.code[0], spec_.code[1], spec_.code[2], spec_.code[3], '\0'});
}

bool TinyInventory::AcceptsFileType(std::uint32_t fileType) const {
  return std::find(spec_.types.begin(), spec_.types.end(), fileType) != spec_.types.end();
}

// The damaged-file check comes before the magic, so "BOOM" throws instead of merely being
// declined. A missing or short file yields a shorter head, which matches nothing.
bool TinyInventory::ProbeFile(const Atlas::FS_Locator& file) {
  const std::string head = ReadAll(file.PathString()).substr(0, 4);
  if (spec_.throwsOnBoom && head == kBOOM) throw std::runtime_error("probe failed on a damaged file");
  return spec_.magic && head == std::string(spec_.magic, 4);
}

VideoImage::Vid_Engine* TinyInventory::CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) {
  // The caller receives a bare pointer and has to delete the engine.
  return new TinyEngine(file, mode, EngineCode());
}

void RegisterSevenInventories() {
  using Atlas::MakeFourCC;
  // Array order is registry order. Types overlap: 'JPEG' is listed at positions 5 and 6, and
  // 'TEXT' at 2, 3 and 4.
  const InventorySpec specs[] = {
      {"TWDI", {MakeFourCC("TWDI")}, kTWDI, true},
      {"TWDF", {MakeFourCC("TWDF"), MakeFourCC("APPL")}, nullptr, true},
      {"IFF ", {MakeFourCC("IFF "), MakeFourCC("ILBM"), MakeFourCC("TEXT")}, kIFF, false, true},
      {"HDR ", {MakeFourCC("HDR "), MakeFourCC("PIC "), MakeFourCC("TEXT")}, nullptr},
      {"EXR ", {MakeFourCC("EXR "), MakeFourCC("TEXT")}, kEXR},
      {"JPEG", {MakeFourCC("JPEG")}, kJPEG},
      {"MooV",
       {MakeFourCC("BMP "), MakeFourCC("JPEG"), MakeFourCC("PICT"), MakeFourCC("PNGf"), MakeFourCC("SWFL"),
        MakeFourCC("TPIC"), MakeFourCC("MooV")},
       kMOOV,
       true},
  };
  for (std::size_t i = 0; i < 7; ++i) {
    auto inventory = std::make_unique<TinyInventory>(specs[i]);
    // The pointer has to be noted before the move, which leaves inventory null.
    Registered()[i] = inventory.get();
    VideoImage::Vid_RegisterInventory(std::move(inventory));
  }
}

// A negative index turns into a huge unsigned one, so at() throws for it just as for 7 and above.
TinyInventory* InventoryAt(std::int32_t index) { return Registered().at(std::size_t(index)); }

void RegisterTestFileTypes() {
  using Atlas::MakeFourCC;
  const std::uint32_t creator = MakeFourCC("TWAR");
  Atlas::FS_RegisterFileType(MakeFourCC("TWDI"), "twd", creator);
  Atlas::FS_RegisterFileType(MakeFourCC("JPEG"), "jpg", creator);
  Atlas::FS_RegisterFileType(MakeFourCC("EXR "), "exr", creator);
  Atlas::FS_RegisterFileType(MakeFourCC("TPIC"), "tga", creator);
  Atlas::FS_RegisterFileType(MakeFourCC("PNGf"), "png", creator);
  Atlas::FS_RegisterFileType(MakeFourCC("MooV"), "mov", creator);
}

}  // namespace TinyFormat
