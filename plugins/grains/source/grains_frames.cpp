#include "plugins/grains/source/grains_frames.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "base/byte_order.h"
#include "plugins/grains/source/grains_entry.h"

namespace {

// Per work block: the buffers' size and depth, each its own (frames of one
// file may differ).
std::map<const void*, std::array<GrainsFrameFormat, 3>> gFormats;

// Buffered bytes of a stream.  The host's reads are all or nothing, so
// read-ahead stops at the stream's end.
class StreamBytes {
 public:
  explicit StreamBytes(TW_Stream s)
      : stream_(s), position_(TW_GetStreamPosition(s)), size_(TW_GetStreamSize(s)) {}
  bool Read(void* out, std::uint32_t n) {
    auto* o = static_cast<std::uint8_t*>(out);
    while (n > 0) {
      if (at_ == end_ && !Fill()) return false;
      const std::uint32_t take = std::min<std::uint32_t>(n, end_ - at_);
      std::memcpy(o, buffer_ + at_, take);
      at_ += take;
      o += take;
      n -= take;
    }
    return true;
  }
  bool Skip(std::uint32_t n) {
    std::uint8_t sink[256];
    while (n > 0) {
      const std::uint32_t take = std::min<std::uint32_t>(n, sizeof sink);
      if (!Read(sink, take)) return false;
      n -= take;
    }
    return true;
  }
  // The stream's place after the bytes taken; -1 when unknown.
  std::int64_t Offset() const { return position_ < 0 ? -1 : std::int64_t(position_) - (end_ - at_); }
  // Moves to a place within the stream; false when it has no such place.
  bool MoveTo(std::int64_t offset) {
    if (position_ < 0 || offset < 0 || offset > size_) return false;
    at_ = end_ = 0;
    if (TW_SetStreamPosition(stream_, std::int32_t(offset)) != 0) return false;
    position_ = std::int32_t(offset);
    return true;
  }
  // Gives back what was read ahead: the stream stands right after the last
  // byte taken.
  void Settle() {
    if (at_ != end_ && position_ >= 0) TW_SetStreamPosition(stream_, position_ - std::int32_t(end_ - at_));
    at_ = end_ = 0;
  }

 private:
  bool Fill() {
    if (position_ < 0 || size_ <= position_) return false;
    std::int32_t count = std::min<std::int32_t>(sizeof buffer_, size_ - position_);
    if (TW_ReadStream(stream_, buffer_, &count) != 0 || count <= 0) return false;
    position_ += count;
    at_ = 0;
    end_ = std::uint32_t(count);
    return true;
  }
  TW_Stream stream_;
  std::int32_t position_, size_;
  std::uint8_t buffer_[4096];
  std::uint32_t at_ = 0, end_ = 0;
};

struct FrameHeader {
  std::int16_t top, left, bottom, right;
  std::uint8_t bitsPerPixel, runLength, alphaBits;
  std::uint32_t dataSize;
  std::uint16_t colours;
};

bool ReadHeader(StreamBytes& in, FrameHeader& h) {
  std::uint8_t b[32];
  if (!in.Read(b, sizeof b)) return false;
  h.top = std::int16_t(Atlas::LoadBE16(b + 4));
  h.left = std::int16_t(Atlas::LoadBE16(b + 6));
  h.bottom = std::int16_t(Atlas::LoadBE16(b + 8));
  h.right = std::int16_t(Atlas::LoadBE16(b + 10));
  h.bitsPerPixel = b[12];
  h.runLength = b[22];
  h.alphaBits = b[23];
  h.dataSize = Atlas::LoadBE32(b + 24);
  h.colours = Atlas::LoadBE16(b + 28);
  return true;
}

// Run-length pixels within the frame (pixels) and the declared data size;
// a packet after the frame is full runs past it.
FrameRead DecodeRuns(StreamBytes& in, std::uint8_t* out, std::uint32_t pixels, std::uint32_t pixelBytes,
                     std::uint32_t dataSize) {
  std::uint32_t left = dataSize, done = 0;
  std::uint8_t pixel[4];
  while (left > 0) {
    std::uint8_t c;
    if (!in.Read(&c, 1)) return FrameRead::kDamaged;
    --left;
    const std::uint32_t count = c >= 128 ? c - 127u : c + 1u;
    const std::uint32_t bytes = c >= 128 ? count * pixelBytes : pixelBytes;
    if (bytes > left || count > pixels - done) return FrameRead::kRefused;
    if (c >= 128) {
      if (!in.Read(out + std::size_t(done) * pixelBytes, bytes)) return FrameRead::kDamaged;
    } else {
      if (!in.Read(pixel, pixelBytes)) return FrameRead::kDamaged;
      for (std::uint32_t k = 0; k < count; ++k) std::memcpy(out + std::size_t(done + k) * pixelBytes, pixel, pixelBytes);
    }
    done += count;
    left -= bytes;
  }
  // Data that ends before the frame is full leaves part of it unknown.
  return done == pixels ? FrameRead::kRead : FrameRead::kRefused;
}

void SetNoImage(ImageGrainsWork& w) { w.noImage = 1; }

std::int32_t Reset() {
  HostResetBlock reset{};
  GrainsCallHost(kHost_RSET, sizeof reset, &reset);
  return 0;
}

}  // namespace

GrainsFrameFormat GrainsFormatOf(const ImageGrainsWork* work, const std::uint8_t* buffer) {
  const int slot = GrainsSlotOf(work, buffer);
  const auto it = gFormats.find(work);
  if (slot < 0 || it == gFormats.end()) return {};
  return it->second[std::size_t(slot)];
}

void GrainsForgetFormats(const ImageGrainsWork* work) { gFormats.erase(work); }

FrameRead GrainsReadFrame(TW_Stream stream, ImageGrainsWork* work, int slot) {
  GrainsFrameFormat& format = gFormats[work][std::size_t(slot)];
  format = {};
  StreamBytes in(stream);
  FrameHeader h;
  FrameRead result = FrameRead::kRead;
  if (!ReadHeader(in, h) || !in.Skip(std::uint32_t(h.colours) * 3)) {
    result = FrameRead::kDamaged;
  } else {
    const std::int32_t width = h.right - h.left, height = h.bottom - h.top;
    const std::uint32_t pixelBytes = h.alphaBits == 0 ? 3 : 4;
    const bool sized = h.runLength || h.bitsPerPixel != 24;
    // Where the frame's data ends, so that a frame not taken can be passed
    // over to the next one (-1: unknown).
    const std::int64_t start = in.Offset();
    const std::int64_t end = start < 0                 ? -1
                             : sized                   ? start + h.dataSize
                             : width > 0 && height > 0 ? start + std::int64_t(width) * height * pixelBytes
                                                       : -1;
    if (width <= 0 || height <= 0 || std::int64_t(width) * height * pixelBytes > kGrainsFrameBytes) {
      result = FrameRead::kRefused;
    } else {
      const std::uint32_t pixels = std::uint32_t(width) * std::uint32_t(height);
      std::uint8_t* out = GrainsBuffer(work, slot);
      // The sampler reads no other depth: its data (of other units, coded
      // or not) is passed over whole.
      if (h.bitsPerPixel != 24)
        result = in.MoveTo(end) ? FrameRead::kRead : FrameRead::kDamaged;
      else if (h.runLength)
        result = DecodeRuns(in, out, pixels, pixelBytes, h.dataSize);
      else if (!in.Read(out, pixels * pixelBytes))
        result = FrameRead::kDamaged;
      if (result == FrameRead::kRead) format = {true, width, height, h.bitsPerPixel, h.alphaBits};
    }
    if (result == FrameRead::kRefused && end >= 0 && in.MoveTo(end)) result = FrameRead::kPassedOver;
  }
  in.Settle();
  return result;
}

std::int32_t ImageGrainsSetModel(std::uint32_t, void* record) {
  auto* r = static_cast<PlugInSetModelRecord*>(record);
  if (const std::int32_t e = ImageGrainsEnsureInstance(r->header, false, false)) return e;
  GrainsRefreshState(r->header);
  ImageGrainsWork& w = *gGrains.work;
  ImageGrainsParams& p = *gGrains.params;
  w.frame = r->frame;
  w.time = r->time;
  w.timeStep = r->frameDuration;
  std::memcpy(w.matrix, r->matrix, sizeof w.matrix);

  char name[kGrainsFileNameBytes];
  TW_Stream stream = nullptr;
  if (ImageGrainsFileName(p, name)) {
    if (TW_DirectoryRef home = TW_GetHomeDirectory()) {
      if (TW_FileRef file = TW_MakeFileRef(home, name, Atlas::MakeFourCC("TWDI"), "img")) {
        stream = TW_OpenFileStream(file, 0);
        TW_DestroyFileRef(file);
      }
      TW_DestroyDirectoryRef(home);
    }
  }
  if (!stream) {
    gGrains.LastCallbackResult = kGrainsImageFileErr;
    return kGrainsImageFileErr;
  }
  struct Closer {
    TW_Stream s;
    ~Closer() { TW_CloseStream(s); }
  } closer{stream};

  const std::int64_t k = std::int64_t(w.frame) - p.firstFrame;
  if (k < 0 || w.frame > p.lastFrame) {
    SetNoImage(w);
    return Reset();
  }
  // Reading starts from the file's own layout: each buffer as it is named.
  w.current = GrainsBuffer(&w, 0);
  w.previous = GrainsBuffer(&w, 1);
  w.next = GrainsBuffer(&w, 2);
  std::uint8_t head[6];
  std::int32_t count = sizeof head;
  if (TW_ReadStream(stream, head, &count) != 0 || count != std::int32_t(sizeof head)) {
    SetNoImage(w);
    gGrains.LastCallbackResult = kGrainsImageFileErr;
    return kGrainsImageFileErr;
  }
  const std::uint32_t frames = Atlas::LoadBE32(head + 2);
  // A file that breaks off leaves no image; a frame that cannot be taken
  // leaves none for this frame.
  auto failed = [&](FrameRead read) {
    SetNoImage(w);
    if (read == FrameRead::kDamaged) {
      gGrains.LastCallbackResult = kGrainsImageFileErr;
      return kGrainsImageFileErr;
    }
    return Reset();
  };
  // Frame j's place follows from every frame before it: there is no index.
  for (std::int64_t j = 0; j < k; ++j) {
    if (j >= frames) {
      SetNoImage(w);
      return Reset();
    }
    // One not taken leaves the previous buffer without an image (no motion).
    const FrameRead read = GrainsReadFrame(stream, &w, 1);
    if (read != FrameRead::kRead && read != FrameRead::kPassedOver) return failed(read);
  }
  if (k >= frames) {
    SetNoImage(w);
    return Reset();
  }
  if (const FrameRead read = GrainsReadFrame(stream, &w, 0); read != FrameRead::kRead) return failed(read);
  if (k == 0) w.previous = w.current;
  if (k + 1 < frames) {
    const FrameRead read = GrainsReadFrame(stream, &w, 2);
    if (read == FrameRead::kDamaged) return failed(read);
    if (read != FrameRead::kRead) w.next = w.current;
  } else {
    w.next = w.current;
  }
  const GrainsFrameFormat format = GrainsFormatOf(&w, w.current);
  p.imageWidth = format.width;
  p.imageHeight = format.height;
  w.noImage = 0;
  return Reset();
}

double SamplePixel(const GrainsFrameFormat& f, const std::uint8_t* buffer, std::int32_t x, std::int32_t y,
                   std::int32_t threshold, std::uint8_t colour[4]) {
  if (f.bitsPerPixel != 24 || (f.alphaBits != 0 && f.alphaBits != 8)) return double(x) + y;
  const std::size_t at = std::size_t(f.width) * std::size_t(y) + std::size_t(x);
  const double t3 = 3.0 * threshold;
  if (f.alphaBits == 0) {
    const std::uint8_t* px = buffer + 3 * at;
    colour[0] = 255;
    std::memcpy(colour + 1, px, 3);
    return double(px[0]) + px[1] + px[2] - t3;
  }
  const std::uint8_t* px = buffer + 4 * at;
  std::memcpy(colour, px, 4);
  return (double(px[1]) + px[2] + px[3] - t3) * px[0] / 255.0;
}
