#pragma once
// What the layout window asks of the sound engine about a scene's sound
// elements; the engine installs it.  Without it a sound shows no channel
// rows and no strip.
#include <cstdint>

#include "animator/media/aud_sound_facade.h"
#include "base/fw_rect.h"
#include "base/service_slot.h"

class FWDrawContext;
class ImageBuffer;
struct Element;

// A facade that keeps one waveform image per slot: slot 0 the whole sound,
// slots 1 to 6 its channels (a one-channel sound has slot 0 only).
class TW_Sound : public Aud_SoundFacade {
 public:
  explicit TW_Sound(const Atlas::FS_Locator& file) : Aud_SoundFacade(file) {}
  // Draws in black the samples of the slot's channel between the offsets
  // (seconds from the sound's start) across the slot's image.
  virtual void DrawWaveform(std::int32_t slot, double firstOffset, double lastOffset) = 0;
  // Replaces the slot's image by a new 32-bit one of the rectangle's size
  // filled with the layout window's background colour.
  virtual void ResetSlotImage(std::int32_t slot, const FWRect& rect, double firstOffset, double lastOffset) = 0;
  virtual ImageBuffer* SlotImage(std::int32_t slot) = 0;
  virtual void DrawSlotImage(FWDrawContext& context, const FWRect& rect, std::int32_t slot) = 0;

 protected:
  TW_Sound() = default;
};

class SoundElementServices {
 public:
  virtual ~SoundElementServices() = default;
  // The sound's channel layout, 1 to 5 (mono, stereo, three channels, four,
  // five); 0 when unknown.
  virtual std::int32_t SoundElement_ChannelLayout(const Element* sound) = 0;
  // Seconds; 0 for none.
  virtual double SoundElementStartTime(const Element* sound) = 0;
  virtual double SoundElement_Length(const Element* sound) = 0;
  // The selected span as absolute times.
  virtual void SoundElement_GetSelection(const Element* sound, double& in, double& out) = 0;
  virtual std::int32_t SoundElementCueCount(const Element* sound) = 0;
  // Offset from the sound's start and length of cue n (from 1); 0 beyond
  // the count.
  virtual double SoundElementCueStart(const Element* sound, std::int32_t n) = 0;
  virtual double SoundElementCueLength(const Element* sound, std::int32_t n) = 0;
  // Null when the sound has no facade (its file is missing).
  virtual TW_Sound* SoundElementFacade(const Element* sound) = 0;
  // Seconds.
  virtual void SoundElementSetStartTime(Element* sound, double start) = 0;
  // The selected span, as absolute times.
  virtual void SoundElement_SetSelection(Element* sound, double in, double out) = 0;
  // The sound flags, the open sound's looping following bit 0.
  virtual void SoundElementSetSoundFlags(Element* sound, std::int32_t flags) = 0;
  // Volume and rate as fractions of 1, passed on to the open sound.
  virtual void SoundElementSetVolumeFraction(Element* sound, float fraction) = 0;
  virtual void SoundElementSetRateFraction(Element* sound, float fraction) = 0;
  // Whether the sound's facade is active, and turning it on or off (a move
  // drag activates it for its length).
  virtual bool SoundFacade_IsActive(const Element* sound) = 0;
  virtual void SoundFacade_SetActive(Element* sound, bool on) = 0;
};

using SoundElements = ServiceSlot<SoundElementServices>;

// New sound elements, made by the sound engine.  While nothing is installed
// no sound element can be made.
enum SoundCreateMode : std::int32_t { kSoundFromFile = 0, kSoundFromRecording = 1, kSoundFromChosenFile = 2 };

class SoundCreationServices {
 public:
  virtual ~SoundCreationServices() = default;
  // A new sound element from the file (mode 0), from a recording made in
  // the sound recorder dialog (1) or from a file the user chooses (2); not
  // yet in the scene.  Null when cancelled.
  virtual Element* SoundElementCreate(std::int32_t mode, const char* file) = 0;
};

using SoundCreation = ServiceSlot<SoundCreationServices>;

// The image slot of a channel value: 0 to 5 give slots 1 to 6, any other
// value the whole sound.
inline std::int32_t SoundSlotOfChannel(std::int32_t channelValue) {
  return channelValue >= 0 && channelValue <= 5 ? channelValue + 1 : 0;
}
