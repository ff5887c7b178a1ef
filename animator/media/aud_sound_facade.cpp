/*
 * Gives the rest of the program one object for a sound: playback calls go on to the Aud_SoundPAC,
 * while the header, raw sample bytes and per-channel values are kept here for display and reading.
 * The raw block is loaded by the first ReadFrames that needs it, and ChannelSamples decodes a
 * channel from it once and keeps the result. DrawWaveform takes those values and draws one
 * vertical line for each pixel column. A facade made without a file has no parts, and its methods
 * then answer with zeros, false or nothing, except that it counts as stopped.
 */
#include "animator/media/aud_sound_facade.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/media/aud_aiff.h"
#include "animator/media/aud_sound_pac.h"
#include "base/files/strm_file_stream.h"
#include "framework/draw_context.h"

using namespace Atlas;

// The bytes stay in the file's big-endian order; swapping is done on the copies handed out.
struct Aud_SoundSamples {
  FS_Locator file;
  Aud_AIFFHeader header;
  std::vector<std::uint8_t> bytes;  // the whole sample block, read on first use
};

// Slot 0 holds the average of the channels and slot n the samples of channel n, counted from 1.
struct Aud_WaveformCache {
  std::vector<std::vector<std::int32_t>> slots;  // channels + 1, empty until asked
};

namespace {

// Reverses the bytes within each whole sample, which turns big-endian into little-endian order: 01
// 02 03 becomes 03 02 01. An incomplete sample at the end is left alone.
void SwapSampleBytes(std::vector<std::uint8_t>& bytes, std::int32_t sampleBytes) {
  if (sampleBytes < 2) return;
  for (std::size_t i = 0; i + std::size_t(sampleBytes) <= bytes.size(); i += std::size_t(sampleBytes))
    std::reverse(bytes.begin() + std::ptrdiff_t(i), bytes.begin() + std::ptrdiff_t(i) + sampleBytes);
}

// A native sample of 1, 2 or 4 bytes as a signed value; 3-byte ones count 0.
std::int32_t SampleAt(const std::uint8_t* p, std::int32_t bytes) {
  switch (bytes) {
    case 1: return std::int8_t(*p);
    case 2: {
      std::int16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 4: {
      std::int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    default: return 0;
  }
}

}  // namespace

Aud_SoundFacade::Aud_SoundFacade() = default;

// The order matters: the sound part is made first because it names the file that holds the
// samples, and the header must be read before the slots can be counted. An exception from either
// passes to the caller.
Aud_SoundFacade::Aud_SoundFacade(const FS_Locator& file)
    : pac_(std::make_unique<Aud_SoundPAC>(file)), samples_(std::make_unique<Aud_SoundSamples>()) {
  samples_->file = pac_->SampleLocator();
  samples_->header = ReadAIFFHeader(samples_->file);
  cache_ = std::make_unique<Aud_WaveformCache>();
  cache_->slots.resize(std::size_t(samples_->header.channels) + 1);
}

// Stops the sound while the facade's members still exist, before they are destroyed.
Aud_SoundFacade::~Aud_SoundFacade() {
  if (pac_ && !pac_->IsStopped()) pac_->Stop();
}

void Aud_SoundFacade::Play(Aud_Callback stop, void* stopData, Aud_Callback tick, void* tickData) {
  if (pac_) pac_->Play(stop, stopData, tick, tickData);
}
void Aud_SoundFacade::Pause() {
  if (pac_) pac_->Pause();
}
void Aud_SoundFacade::Resume() {
  if (pac_) pac_->Resume();
}
void Aud_SoundFacade::Stop() {
  if (pac_) pac_->Stop();
}
bool Aud_SoundFacade::IsStopped() const { return !pac_ || pac_->IsStopped(); }
bool Aud_SoundFacade::IsPaused() const { return pac_ && pac_->IsPaused(); }
bool Aud_SoundFacade::IsLooping() const { return pac_ && pac_->IsLooping(); }
void Aud_SoundFacade::SetLooping(bool loop) {
  if (pac_) pac_->SetLooping(loop);
}
float Aud_SoundFacade::Duration() const { return pac_ ? pac_->Duration() : 0; }
float Aud_SoundFacade::CurrentTime() const { return pac_ ? pac_->CurrentTime() : 0; }
float Aud_SoundFacade::Volume() const { return pac_ ? pac_->Volume() : 0; }
void Aud_SoundFacade::SetVolume(float volume) {
  if (pac_) pac_->SetVolume(volume);
}
float Aud_SoundFacade::Rate() const { return pac_ ? pac_->Rate() : 0; }
void Aud_SoundFacade::SetRate(float rate) {
  if (pac_) pac_->SetRate(rate);
}
void Aud_SoundFacade::GetSegment(float& start, float& duration) const {
  start = duration = 0;
  if (pac_) pac_->GetSegment(start, duration);
}
void Aud_SoundFacade::SetSegment(float start, float duration) {
  if (pac_) pac_->SetSegment(start, duration);
}
FS_Locator Aud_SoundFacade::FileLocator() const { return pac_ ? pac_->SoundLocator() : FS_Locator(); }
std::int16_t Aud_SoundFacade::ChannelCount() const { return samples_ ? samples_->header.channels : 0; }
std::int16_t Aud_SoundFacade::SampleBits() const { return samples_ ? samples_->header.sampleBits : 0; }
float Aud_SoundFacade::SampleRate() const { return samples_ ? samples_->header.sampleRate : 0; }
std::uint32_t Aud_SoundFacade::FrameCount() const { return samples_ ? samples_->header.frameCount : 0; }

// Gives the frames from `first` up to but not including `end`. Both are clamped, so a range past
// the sound or running backwards gives an empty result: with 100 frames, 90 to 200 yields the last
// 10.
void Aud_SoundFacade::ReadFrames(std::uint32_t first, std::uint32_t end, std::vector<std::uint8_t>& out, bool swap) {
  out.clear();
  if (!samples_) return;
  const Aud_AIFFHeader& h = samples_->header;
  end = std::min(end, h.frameCount);
  first = std::min(first, end);
  const std::size_t frameBytes = std::size_t(h.FrameBytes());
  if (h.frameCount > 0 && samples_->bytes.empty()) {
    // The header was checked to hold its frames within the file.
    std::vector<std::uint8_t> bytes(std::size_t(h.frameCount) * frameBytes);
    Strm_FileStream in(samples_->file, kStrmRead);
    in.SetPosition(h.dataOffset);
    in.Read(bytes.data(), std::uint32_t(bytes.size()));
    // Stored after the read has succeeded; a read that throws leaves the block empty, and the next
    // call tries again.
    samples_->bytes = std::move(bytes);
  }
  out.assign(samples_->bytes.begin() + std::ptrdiff_t(first * frameBytes),
             samples_->bytes.begin() + std::ptrdiff_t(end * frameBytes));
  if (swap) SwapSampleBytes(out, h.BytesPerSample());
}

// The pointer stays good as long as the facade lives, since a filled slot is not changed again.
// For a stereo sound, slot 5 falls back to 1. Null means a sound without frames or a facade
// without a file.
const std::int32_t* Aud_SoundFacade::ChannelSamples(std::int32_t slot) {
  if (!cache_) return nullptr;
  const Aud_AIFFHeader& h = samples_->header;
  // A channel the sound does not have reads its first.
  if (slot < 0 || slot > 6 || slot > h.channels) slot = 1;
  std::vector<std::int32_t>& values = cache_->slots[std::size_t(slot)];
  if (values.empty() && h.frameCount > 0) {
    std::vector<std::uint8_t> bytes;
    ReadFrames(0, h.frameCount, bytes, true);
    values.assign(h.frameCount, 0);
    const std::int32_t b = h.BytesPerSample(), frame = h.FrameBytes();
    for (std::uint32_t i = 0; i < h.frameCount; ++i) {
      const std::uint8_t* p = &bytes[std::size_t(i) * std::size_t(frame)];
      if (slot == 0) {
        // Several 32-bit samples can exceed 32 bits when added, so the sum has 64. The division
        // drops the fraction towards zero: 3 and -4 average to 0.
        std::int64_t sum = 0;
        for (std::int32_t c = 0; c < h.channels; ++c) sum += SampleAt(p + c * b, b);
        values[i] = std::int32_t(sum / h.channels);
      } else {
        // Slots count channels from 1, so slot 2 of a 16-bit stereo sound reads 2 bytes into each
        // frame.
        values[i] = SampleAt(p + (slot - 1) * b, b);
      }
    }
  }
  return values.empty() ? nullptr : values.data();
}

namespace {

// `peak` is the largest positive sample value and `half` the pixels it rises above `mid`.
// Positions given to the methods count from `samples`, not from the start of the sound.
struct WaveColumns {
  FWDrawContext& context;
  const std::int32_t* samples;
  std::int64_t available;  // entries from `samples` on
  int top, half, mid;
  double peak;

  // Draws from the highest to the lowest value among the first m / 2 samples at `at`; when that is
  // none, the single sample there is used. Both extremes start at 0, so the line touches the
  // middle, and a column past the available samples stays there.
  void Column(int x, std::int64_t at, std::int64_t m) const {
    std::int32_t high = 0, low = 0;
    const std::int64_t used = m / 2;
    if (used == 0) {
      if (at >= 0 && at < available) (samples[at] > 0 ? high : low) = samples[at];
    } else {
      for (std::int64_t i = at; i < at + used && i < available; ++i) {
        high = std::max(high, samples[i]);
        low = std::min(low, samples[i]);
      }
    }
    // The two sides are scaled apart because the negative range is one larger: at 8 bits 127 is
    // divided by 127 and -128 by -128, so each fills the full half height.
    context.MoveTo(x, mid - int(std::trunc(high / peak * half)));
    context.LineTo(x, mid + int(std::trunc(low / (-peak - 1) * half)));
  }
  // Splits columns and samples in half together, recursing into the left part and looping on the
  // right. Four columns over 100 samples start at 0, 25, 50 and 75. With three over 90 the first
  // gets 45, the others 22 and 23.
  void Range(int left, int right, std::int64_t at, std::int64_t m) const {
    while (right - left >= 2) {
      const int w = (right - left) / 2;
      Range(left, left + w, at, m / 2);
      left += w;
      at += m / 2;
      m -= m / 2;
    }
    if (right > left) Column(left, at, m);
  }
};

}  // namespace

// Times are in seconds and are turned into frames by their share of the duration: in a sound of 2
// seconds and 88200 frames, 0.5 to 1.5 gives first = 22050 and n = 44100.
void DrawWaveform(Aud_SoundFacade& sound, FWDrawContext& context, const FWRect& bounds, float start, float end,
                  std::int32_t channel) {
  const float duration = sound.Duration();
  const std::uint32_t frames = sound.FrameCount();
  if (!(duration > 0) || frames == 0 || sound.SampleBits() <= 0) return;
  // For 16 bits this is 32767; for a single bit it is 0, which is replaced by 1 below to avoid
  // dividing by zero.
  const double peak = std::ldexp(1.0, sound.SampleBits() - 1) - 1;
  const double n = std::trunc(double(end - start) / duration * frames);
  const double first = std::trunc(double(start) / duration * frames);
  if (!std::isfinite(n) || !std::isfinite(first) || n <= 0) return;
  // The average of one channel equals that channel, so a mono sound uses slot 0 whatever channel
  // was asked for.
  const std::int32_t* samples = sound.ChannelSamples(sound.ChannelCount() == 1 ? 0 : channel);
  // Must come before `first` is added to the pointer, which would otherwise leave the array. An
  // `end` beyond the sound needs no check, as Column stops at the available samples.
  if (!samples || first >= frames || first < 0) return;
  FWForeColorSaver keep(&context);
  context.SetForeColorRGB(0, 0, 0);
  const int half = (bounds.bottom - bounds.top) / 2;
  const WaveColumns columns{context, samples + std::int64_t(first), std::int64_t(frames) - std::int64_t(first),
                            bounds.top, half, bounds.top + half, peak > 0 ? peak : 1};
  // Far more samples than columns are walked in halves: the recursion is as
  // deep as the width's logarithm.
  columns.Range(bounds.left, bounds.right, 0, std::int64_t(std::min(n, 9.0e15)));
}
