/*
 * Turns a sound file into a track held in memory: libsndfile delivers 16-bit frames, which are
 * stored big-endian and gathered into chunks, each listed in the track while its bytes go into the
 * source beside it. The frames really read are counted, and that count fills the sample and
 * duration tables at the end.
 */
#include "base/movie/mov_sound_file.h"

#include <sndfile.h>

#include <algorithm>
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
  // 16.16 fixed point: 44100 becomes 0xAC440000. A rate past 65535 would lose its high bits, hence
  // the caller's limit.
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
  // A rate of 44100 gives 22050 frames; a rate of 1 would give 0, so the result is raised to 1.
  const sf_count_t perChunk = std::max<sf_count_t>(1, rate / 2);
  Mov_SoundSource source;
  Mov_SoundTrack& t = source.track;
  t.timeScale = rate;
  t.descriptions.push_back(TwosDescription(std::uint16_t(channels), rate));
  t.uniformSize = frameBytes;
  // Read as the file holds them, in small blocks: a header that claims more
  // frames or channels than the file has costs nothing.
  const sf_count_t blockFrames = std::max<sf_count_t>(1, 8192 / channels);
  std::vector<short> block(std::size_t(blockFrames) * channels);
  std::uint64_t total = 0;
  std::vector<std::uint8_t> chunk;
  sf_count_t inChunk = 0;
  for (bool more = true; more;) {
    // Never asks for frames past the chunk's end, so `inChunk` meets `perChunk` exactly.
    const sf_count_t got = sf_readf_short(in.get(), block.data(), std::min(blockFrames, perChunk - inChunk));
    more = got > 0;
    if (more) {
      const std::size_t at = chunk.size();
      chunk.resize(at + std::size_t(got) * frameBytes);
      for (std::size_t i = 0; i < std::size_t(got) * channels; ++i)
        StoreBE16(&chunk[at + 2 * i], static_cast<std::uint16_t>(block[i]));
    }
    inChunk += std::max<sf_count_t>(got, 0);
    total += std::uint64_t(std::max<sf_count_t>(got, 0));
    // Keeps the byte total within 32 bits: for stereo, at most 1073741823 frames of 4 bytes.
    if (total > 0xFFFFFFFFu / frameBytes) throw Mov_FormatX();
    // The end of the file closes a shorter last chunk; `inChunk > 0` avoids adding an empty one.
    if (inChunk > 0 && (inChunk == perChunk || !more)) {
      source.chunkBytes.push_back(std::move(chunk));
      chunk.clear();
      t.chunks.push_back(Mov_SoundTrack::Chunk{0, std::uint32_t(inChunk), 1});
      inChunk = 0;
    }
  }
  if (total == 0) throw Mov_FormatX();
  t.sampleCount = std::uint32_t(total);
  // The time scale is the rate, so each frame lasts one unit.
  t.durations.emplace_back(std::uint32_t(total), 1);
  return source;
}

}  // namespace Atlas
