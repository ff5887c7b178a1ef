#include "base/movie/mov_writer.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "base/movie/mov_frame.h"

namespace Atlas {

namespace {

constexpr std::uint32_t kSince1904 = 2082844800u;

// An atom built in memory: its size is patched when it closes.
class AtomBuilder {
 public:
  Strm_MemoryStream& Body() { return body_; }
  void Open(FourCC type) {
    starts_.push_back(body_.GetPosition());
    Strm_Write32(body_, 0);
    Strm_Write32(body_, type);
  }
  void Close() {
    const std::uint32_t start = starts_.back();
    starts_.pop_back();
    const std::uint32_t end = body_.GetPosition();
    body_.SetPosition(start);
    Strm_Write32(body_, end - start);
    body_.SetPosition(end);
  }
  void Full(FourCC type, std::uint32_t versionAndFlags) {
    Open(type);
    Strm_Write32(body_, versionAndFlags);
  }
  void Zeros(std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) Strm_Write8(body_, 0);
  }
  void Matrix() {
    for (std::uint32_t v : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u}) Strm_Write32(body_, v);
  }
  void Pascal(const std::string& text, std::uint32_t field) {
    const std::uint32_t n = std::uint32_t(std::min<std::size_t>(text.size(), field - 1));
    Strm_Write8(body_, std::uint8_t(n));
    body_.Write(text.data(), n);
    Zeros(field - 1 - n);
  }

 private:
  Strm_MemoryStream body_;
  std::vector<std::uint32_t> starts_;
};

void WriteDescription(AtomBuilder& a, const Mov_SampleDescription& d) {
  Strm_Stream& s = a.Body();
  a.Open(d.codec);
  a.Zeros(6);
  Strm_Write16(s, 1);  // data reference 1
  Strm_Write16(s, 0);  // version
  Strm_Write16(s, 0);  // revision
  Strm_Write32(s, 0);  // vendor
  Strm_Write32(s, 0);  // temporal quality
  Strm_Write32(s, 512);
  Strm_Write16(s, std::uint16_t(d.width));
  Strm_Write16(s, std::uint16_t(d.height));
  Strm_Write32(s, 0x00480000u);  // 72 dpi
  Strm_Write32(s, 0x00480000u);
  Strm_Write32(s, 0);  // data size
  Strm_Write16(s, 1);  // frames a sample
  a.Pascal(d.name, 32);
  Strm_Write16(s, std::uint16_t(d.depth));
  Strm_Write16(s, std::uint16_t(d.colourTableId));
  if (d.colourTableId == 0) {
    const std::uint32_t last = d.depth == 1 ? 1 : 255;
    Strm_Write32(s, 0);
    Strm_Write16(s, 0x8000);
    Strm_Write16(s, std::uint16_t(last));
    for (std::uint32_t i = 0; i <= last; ++i) {
      const std::uint32_t c = d.colours[i];
      Strm_Write16(s, std::uint16_t(i));
      Strm_Write16(s, std::uint16_t(((c >> 16) & 0xFF) * 257));
      Strm_Write16(s, std::uint16_t(((c >> 8) & 0xFF) * 257));
      Strm_Write16(s, std::uint16_t((c & 0xFF) * 257));
    }
  }
  a.Close();
}

}  // namespace

std::uint32_t Mov_Writer::Now1904() { return std::uint32_t(std::time(nullptr)) + kSince1904; }

Mov_Writer::Mov_Writer(Strm_Stream& stream, const Mov_SampleDescription& description, std::uint32_t timeScale,
                       std::uint32_t sampleDuration)
    : stream_(stream), description_(description), timeScale_(timeScale), sampleDuration_(sampleDuration) {
  stream_.SetPosition(0);
  Strm_Write32(stream_, 8);
  Strm_Write32(stream_, MakeFourCC("wide"));  // room for a 64-bit 'mdat' header
  mdat_ = stream_.GetPosition();
  Strm_Write32(stream_, 8);
  Strm_Write32(stream_, MakeFourCC("mdat"));
}

void Mov_Writer::AddSample(const std::vector<std::uint8_t>& bytes) {
  const std::uint64_t at = stream_.GetPosition();
  if (at + bytes.size() > 0xFFFFFFFFu) throw Mov_FormatX();
  offsets_.push_back(std::uint32_t(at));
  sizes_.push_back(std::uint32_t(bytes.size()));
  stream_.Write(bytes.data(), std::uint32_t(bytes.size()));
}

void Mov_Writer::Finish(std::uint32_t created) {
  const std::uint32_t end = stream_.GetPosition();
  stream_.SetPosition(mdat_);
  Strm_Write32(stream_, end - mdat_);
  stream_.SetPosition(end);

  const std::uint32_t count = SampleCount();
  const std::uint64_t mediaDuration = std::uint64_t(count) * sampleDuration_;
  const std::uint32_t movieDuration =
      timeScale_ ? std::uint32_t((mediaDuration * kMovieTimeScale + timeScale_ / 2) / timeScale_) : 0;
  AtomBuilder a;
  Strm_Stream& s = a.Body();
  a.Open(MakeFourCC("moov"));
  a.Full(MakeFourCC("mvhd"), 0);
  Strm_Write32(s, created);
  Strm_Write32(s, created);
  Strm_Write32(s, kMovieTimeScale);
  Strm_Write32(s, movieDuration);
  Strm_Write32(s, 0x00010000u);  // rate 1.0
  Strm_Write16(s, 0x0100);       // volume 1.0
  a.Zeros(10);
  a.Matrix();
  a.Zeros(24);  // preview, poster, selection and current times
  Strm_Write32(s, 2);  // next track id
  a.Close();

  a.Open(MakeFourCC("trak"));
  a.Full(MakeFourCC("tkhd"), 0x0000000F);
  Strm_Write32(s, created);
  Strm_Write32(s, created);
  Strm_Write32(s, 1);  // track id
  Strm_Write32(s, 0);
  Strm_Write32(s, movieDuration);
  a.Zeros(8);
  a.Zeros(8);  // layer, alternate group, volume, reserved
  a.Matrix();
  Strm_Write32(s, std::uint32_t(description_.width) << 16);
  Strm_Write32(s, std::uint32_t(description_.height) << 16);
  a.Close();

  a.Open(MakeFourCC("mdia"));
  a.Full(MakeFourCC("mdhd"), 0);
  Strm_Write32(s, created);
  Strm_Write32(s, created);
  Strm_Write32(s, timeScale_);
  Strm_Write32(s, std::uint32_t(std::min<std::uint64_t>(mediaDuration, 0xFFFFFFFFu)));
  Strm_Write16(s, 0);  // language
  Strm_Write16(s, 0);  // quality
  a.Close();
  a.Full(MakeFourCC("hdlr"), 0);
  Strm_Write32(s, MakeFourCC("mhlr"));
  Strm_Write32(s, kMov_Video);
  a.Zeros(12);
  a.Pascal("VideoHandler", 13);
  a.Close();

  a.Open(MakeFourCC("minf"));
  a.Full(MakeFourCC("vmhd"), 1);
  Strm_Write16(s, 0x0040);  // copy with dithering
  a.Zeros(6);
  a.Close();
  a.Full(MakeFourCC("hdlr"), 0);
  Strm_Write32(s, MakeFourCC("dhlr"));
  Strm_Write32(s, MakeFourCC("alis"));
  a.Zeros(12);
  a.Pascal("DataHandler", 12);
  a.Close();
  a.Open(MakeFourCC("dinf"));
  a.Full(MakeFourCC("dref"), 0);
  Strm_Write32(s, 1);
  a.Full(MakeFourCC("alis"), 1);  // the data is in this file
  a.Close();
  a.Close();
  a.Close();

  a.Open(MakeFourCC("stbl"));
  a.Full(MakeFourCC("stsd"), 0);
  Strm_Write32(s, 1);
  WriteDescription(a, description_);
  a.Close();
  a.Full(MakeFourCC("stts"), 0);
  Strm_Write32(s, count ? 1 : 0);
  if (count) {
    Strm_Write32(s, count);
    Strm_Write32(s, sampleDuration_);
  }
  a.Close();
  a.Full(MakeFourCC("stsc"), 0);
  Strm_Write32(s, count ? 1 : 0);
  if (count) {
    for (std::uint32_t v : {1u, 1u, 1u}) Strm_Write32(s, v);  // one sample a chunk
  }
  a.Close();
  a.Full(MakeFourCC("stsz"), 0);
  Strm_Write32(s, 0);
  Strm_Write32(s, count);
  for (std::uint32_t size : sizes_) Strm_Write32(s, size);
  a.Close();
  a.Full(MakeFourCC("stco"), 0);
  Strm_Write32(s, count);
  for (std::uint32_t offset : offsets_) Strm_Write32(s, offset);
  a.Close();
  a.Close();  // stbl
  a.Close();  // minf
  a.Close();  // mdia
  a.Close();  // trak
  a.Close();  // moov
  stream_.Write(a.Body().Data(), a.Body().Size());
}

}  // namespace Atlas
