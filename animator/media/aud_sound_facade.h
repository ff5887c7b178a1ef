#pragma once
// One opened sound file: playback from the UI thread's idle passes (start,
// pause, resume, stop, loop, play segment, volume, rate), its length and
// position, and its samples for waveform drawing, read from an AIFF version
// of the file.  Failures throw Aud_Exception with the text the user sees.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/media/aud_exception.h"
#include "base/files/fs_locator.h"
#include "base/fw_rect.h"

class FWDrawContext;
class Aud_SoundPAC;
struct Aud_SoundSamples;
struct Aud_WaveformCache;

using Aud_Callback = void (*)(void* data);

// X11's headers make CurrentTime a macro; the name is kept here whatever a
// file included before.
#pragma push_macro("CurrentTime")
#undef CurrentTime

class Aud_SoundFacade {
 public:
  // Opens the sound: an AIFF file is read in place; any other sound file
  // the suite reads gets an AIFF copy in the "Temp" folder for as long as
  // the facade lives.
  explicit Aud_SoundFacade(const Atlas::FS_Locator& file);
  virtual ~Aud_SoundFacade();
  Aud_SoundFacade(const Aud_SoundFacade&) = delete;
  Aud_SoundFacade& operator=(const Aud_SoundFacade&) = delete;

  // From the segment's start; `stop` is called once when playback stops
  // (by Stop, the end of a segment not looping, or the destructor), `tick`
  // on every idle pass while it plays.
  void Play(Aud_Callback stop, void* stopData, Aud_Callback tick, void* tickData);
  void Pause();
  void Resume();
  void Stop();
  bool IsStopped() const;
  bool IsPaused() const;
  bool IsLooping() const;
  void SetLooping(bool loop);

  // Seconds.
  float Duration() const;
  float CurrentTime() const;
  // 1.0 is full volume and normal speed; kept in 1/256 and 1/65536 steps.
  float Volume() const;
  void SetVolume(float volume);
  float Rate() const;
  void SetRate(float rate);
  // A start of -1 plays the whole sound.
  void GetSegment(float& start, float& duration) const;
  void SetSegment(float start, float duration);

  Atlas::FS_Locator FileLocator() const;
  std::int16_t ChannelCount() const;
  std::int16_t SampleBits() const;
  float SampleRate() const;
  std::uint32_t FrameCount() const;

  // The bytes of frames [first, end) of the AIFF version; `swap` turns its
  // big-endian samples into native ones.  0 <= first <= end <= FrameCount().
  void ReadFrames(std::uint32_t first, std::uint32_t end, std::vector<std::uint8_t>& out, bool swap);
  // Slot 0: the mean of the channels per frame; slot k: channel k - 1 (for
  // 1 to 6 within the channel count; channel 0 otherwise).  One value per
  // frame, kept until the facade goes; 3-byte samples give zeros.
  const std::int32_t* ChannelSamples(std::int32_t slot);

 protected:
  // A facade of no sound: stopped, of no length; for kinds that stand in
  // for a sound.
  Aud_SoundFacade();

 private:
  std::unique_ptr<Aud_SoundPAC> pac_;
  std::unique_ptr<Aud_SoundSamples> samples_;
  std::unique_ptr<Aud_WaveformCache> cache_;
};

// Draws in black the sound's samples between the times (seconds) across the
// bounds, one vertical line a pixel column; a one-channel sound draws slot 0
// whatever the channel.
void DrawWaveform(Aud_SoundFacade& sound, FWDrawContext& context, const FWRect& bounds, float start, float end,
                  std::int32_t channel);

#pragma pop_macro("CurrentTime")
