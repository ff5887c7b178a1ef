#pragma once
// The playing half of a sound facade: an idle process that feeds the
// decoded sound to the output sink between events, on the UI thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/media/aud_sound_facade.h"
#include "framework/idle.h"

class Aud_SoundSink;

class Aud_SoundPAC : public FWIdleProcess {
 public:
  // Decodes the sound and makes its AIFF version; throws Aud_Exception.
  explicit Aud_SoundPAC(const Atlas::FS_Locator& file);
  // Stops, and deletes the AIFF copy it made.
  ~Aud_SoundPAC() override;
  void DoIdle() override;

  void Play(Aud_Callback stop, void* stopData, Aud_Callback tick, void* tickData);
  void Pause();
  void Resume();
  void Stop();
  bool IsStopped() const { return flags_ & kStopped; }
  bool IsPaused() const { return flags_ & kPaused; }
  bool IsLooping() const { return flags_ & kLoop; }
  void SetLooping(bool loop) { flags_ = loop ? (flags_ | kLoop) : (flags_ & ~kLoop); }
  float Duration() const { return float(double(frames_) / rate_); }
  float CurrentTime() const;
  float Volume() const { return float(volume_) / 256; }
  void SetVolume(float volume);
  float Rate() const { return float(double(rate16_) / 65536); }
  void SetRate(float rate);
  void GetSegment(float& start, float& duration) const;
  void SetSegment(float start, float duration);
  const Atlas::FS_Locator& SoundLocator() const { return sound_; }
  const Atlas::FS_Locator& SampleLocator() const { return sampleFile_; }

 private:
  enum : std::uint8_t { kLoop = 1, kStopped = 2, kPaused = 4 };
  // The active segment in frames.
  double SegmentFirst() const;
  double SegmentEnd() const;
  void Feed();
  bool Done();

  Atlas::FS_Locator sound_, sampleFile_;
  std::uint8_t flags_ = kStopped;
  float segmentStart_ = 0, segmentDuration_ = 0;
  Aud_Callback stop_ = nullptr, tick_ = nullptr;
  void *stopData_ = nullptr, *tickData_ = nullptr;

  std::vector<std::int16_t> pcm_;  // interleaved native samples
  std::int32_t channels_ = 1;
  std::uint32_t rate_ = 1;
  std::uint64_t frames_ = 0;
  std::int32_t volume_ = 256;     // 8.8
  std::int32_t rate16_ = 65536;   // 16.16
  double cursor_ = 0;             // next frame fed, in the sound's frames
  std::unique_ptr<Aud_SoundSink> sink_;
};
