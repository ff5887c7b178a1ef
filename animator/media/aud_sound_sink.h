#pragma once
// Where played sound goes and recorded sound comes from: the system's
// devices through ALSA, or null devices that keep time on the framework's
// clock (headless runs, machines without a device, SUITE_AUDIO=null).  A
// sink or source is used by one thread at a time.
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

// Sound from the system's recording device, taken without blocking.
class Aud_CaptureSource {
 public:
  virtual ~Aud_CaptureSource() = default;
  // Interleaved native 16-bit frames captured since the last read, at most
  // `count`; 0 when none are waiting.
  virtual std::int64_t Read(std::int16_t* frames, std::int64_t count) = 0;
  // A held source captures nothing until let go.
  virtual void Hold(bool hold) = 0;
};

// The devices sound goes to and comes from.  The system's (ALSA's
// "default") unless SUITE_AUDIO is "null" or it has none; the null devices
// play and record on the framework's clock (recording a 440 Hz tone).
class Aud_DeviceLayer {
 public:
  virtual ~Aud_DeviceLayer() = default;
  virtual bool HasPlayback() = 0;
  virtual bool HasCapture() = 0;
  // Never null: a device that does not open gives the null sink.
  virtual std::unique_ptr<Aud_SoundSink> OpenSink(std::int32_t channels, std::uint32_t rate) = 0;
  // Null when the device does not open.
  virtual std::unique_ptr<Aud_CaptureSource> OpenCapture(std::int32_t channels, std::uint32_t rate) = 0;
};

Aud_DeviceLayer& Aud_Devices();
// Tests put a layer of their own in place (null: back to the usual one).
void Aud_InstallDevices(Aud_DeviceLayer* layer);

std::unique_ptr<Aud_SoundSink> Aud_OpenSoundSink(std::int32_t channels, std::uint32_t rate);
std::unique_ptr<Aud_SoundSink> Aud_NullSoundSink(std::int32_t channels, std::uint32_t rate);
std::unique_ptr<Aud_CaptureSource> Aud_NullCaptureSource(std::int32_t channels, std::uint32_t rate);
