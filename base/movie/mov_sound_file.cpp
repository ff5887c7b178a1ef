#include "base/movie/mov_sound_file.h"

#include <sndfile.h>

#include <memory>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "base/movie/mov_frame.h"

namespace Atlas {

namespace {

struct Closer {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

// The 36-byte 'twos' description of version 0.
std::vector<std::uint8_t> TwosDescription(std::uint16_t channels, std::uint32_t rate) {
  std::vector<std::uint8_t> d(36, 0);
  StoreBE32(&d[0], 36);
  StoreBE32(&d[4], MakeFourCC("twos"));
  StoreBE16(&d[14], 1);  // data reference
  StoreBE16(&d[24], channels);
  StoreBE16(&d[26], 16);  // bits a sample
  StoreBE32(&d[32], rate << 16);
  return d;
}

}  // namespace

Mov_SoundSource Mov_ReadSoundFile(const FS_Locator& file) {
  SF_INFO info{};
  std::unique_ptr<SNDFILE, Closer> in(sf_open(file.PathString().c_str(), SFM_READ, &info));
  if (!in || info.samplerate <= 0 || info.samplerate > 0xFFFF || info.channels <= 0 || info.channels > 0xFFFF)
    throw Mov_FormatX();
  const std::uint32_t channels = std::uint32_t(info.channels), rate = std::uint32_t(info.samplerate);
  const std::uint32_t frameBytes = 2 * channels;
  const sf_count_t perChunk = std::max<sf_count_t>(1, rate / 2);
  Mov_SoundSource source;
  Mov_SoundTrack& t = source.track;
  t.timeScale = rate;
  t.descriptions.push_back(TwosDescription(std::uint16_t(channels), rate));
  t.uniformSize = frameBytes;
  // Read as the file holds them: a header that claims more frames than the
  // file has costs nothing.
  std::vector<short> block(std::size_t(perChunk) * channels);
  std::uint64_t total = 0;
  for (;;) {
    const sf_count_t got = sf_readf_short(in.get(), block.data(), perChunk);
    if (got <= 0) break;
    std::vector<std::uint8_t>& chunk = source.chunkBytes.emplace_back(std::size_t(got) * frameBytes);
    for (std::size_t i = 0; i < std::size_t(got) * channels; ++i)
      StoreBE16(&chunk[2 * i], static_cast<std::uint16_t>(block[i]));
    t.chunks.push_back(Mov_SoundTrack::Chunk{0, std::uint32_t(got), 1});
    total += std::uint64_t(got);
    if (total > 0xFFFFFFFFu / frameBytes) throw Mov_FormatX();
  }
  if (total == 0) throw Mov_FormatX();
  t.sampleCount = std::uint32_t(total);
  t.durations.emplace_back(std::uint32_t(total), 1);
  return source;
}

}  // namespace Atlas
