#pragma once
// Where played sound goes: the system's output device through ALSA, or a
// null sink that takes frames at the sample rate on the framework's clock
// (headless runs, machines without a device, SUITE_AUDIO=null).  Both are
// fed from the UI thread's idle passes.
#include <cstdint>
#include <memory>

class Aud_SoundSink {
 public:
  virtual ~Aud_SoundSink() = default;
  // Frames the sink takes now without blocking.
  virtual std::int64_t Writable() = 0;
  // Interleaved native 16-bit frames; at most Writable() of them.
  virtual void Write(const std::int16_t* frames, std::int64_t count) = 0;
  // Frames written but not heard yet.
  virtual std::int64_t Delay() = 0;
  // Holding still keeps the frames not heard; Drop forgets them.
  virtual void Hold(bool hold) = 0;
  virtual void Drop() = 0;
};

// The device sink when SUITE_AUDIO is not "null" and the device opens, else
// the null sink.
std::unique_ptr<Aud_SoundSink> Aud_OpenSoundSink(std::int32_t channels, std::uint32_t rate);
std::unique_ptr<Aud_SoundSink> Aud_NullSoundSink(std::int32_t channels, std::uint32_t rate);
