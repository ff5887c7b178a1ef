// The sound slots of the layout window and the element menus, served by the
// sound elements.
#include "animator/elements/element_editors.h"
#include "animator/elements/sound_element.h"
#include "animator/elements/sound_movie.h"
#include "animator/media/movie_sound_services.h"
#include "animator/scene/element_kind.h"

namespace {

// Serves the layout window's calls from the free functions. Several methods share their names with
// those functions, so the leading :: is needed: without it the method would call itself without
// end.
class SoundElementSlot final : public SoundElementServices {
 public:
  std::int32_t SoundElement_ChannelLayout(const Element* sound) override {
    const TW_Sound* facade = ::SoundElementFacade(sound);
    const std::int32_t channels = facade ? facade->ChannelCount() : 0;
    // Only one to five channels are reported as a layout. Six channels give 0, the same as no open
    // sound.
    return channels >= 1 && channels <= 5 ? channels : 0;
  }
  double SoundElementStartTime(const Element* sound) override { return ::SoundElementStartTime(sound); }
  double SoundElement_Length(const Element* sound) override { return SoundElementDuration(sound); }
  void SoundElement_GetSelection(const Element* sound, double& in, double& out) override {
    SoundElementPlayRange(sound, in, out);
  }
  std::int32_t SoundElementCueCount(const Element* sound) override { return ::SoundElementCueCount(sound); }
  double SoundElementCueStart(const Element* sound, std::int32_t n) override { return ::SoundElementCueStart(sound, n); }
  double SoundElementCueLength(const Element* sound, std::int32_t n) override {
    return ::SoundElementCueLength(sound, n);
  }
  TW_Sound* SoundElementFacade(const Element* sound) override { return ::SoundElementFacade(sound); }
  void SoundElementSetStartTime(Element* sound, double start) override { ::SoundElementSetStartTime(sound, start); }
  void SoundElement_SetSelection(Element* sound, double in, double out) override {
    SoundElementSetPlayRange(sound, in, out);
  }
  void SoundElementSetSoundFlags(Element* sound, std::int32_t flags) override {
    ::SoundElementSetSoundFlags(sound, flags);
    // The free function stores the flags in the record only, so bit 0 is passed on here for an
    // open sound to follow the change at once.
    if (TW_Sound* facade = ::SoundElementFacade(sound)) facade->SetLooping(flags & 1);
  }
  void SoundElementSetVolumeFraction(Element* sound, float fraction) override {
    ::SoundElementSetVolumeFraction(sound, fraction);
  }
  void SoundElementSetRateFraction(Element* sound, float fraction) override {
    ::SoundElementSetRateFraction(sound, fraction);
  }
  // Active is playing: a moved sound plays while it is dragged.
  bool SoundFacade_IsActive(const Element* sound) override {
    const TW_Sound* facade = ::SoundElementFacade(sound);
    return facade && !facade->IsStopped();
  }
  // Plays without callbacks, so the sound dialog hears nothing of it, and leaves the segment and
  // the cursor as they are. SoundElementTogglePlay is the way that sets up all three.
  void SoundFacade_SetActive(Element* sound, bool on) override {
    TW_Sound* facade = ::SoundElementFacade(sound);
    // Asking for the state the sound is already in does nothing, so repeated calls during a drag
    // do not call Play again on a playing sound.
    if (!facade || on == !facade->IsStopped()) return;
    if (on)
      facade->Play(nullptr, nullptr, nullptr, nullptr);
    else
      facade->Stop();
  }
};

class SoundCreationSlot final : public SoundCreationServices {
 public:
  Element* SoundElementCreate(std::int32_t mode, const char* file) override {
    // A null path becomes an empty locator. That gives a null element when the mode is to use the
    // given file, and does not matter for the modes that choose or record one.
    return NewSoundElement(mode, Atlas::FS_Locator(file ? file : ""));
  }
};

// The editor door's Control selector and the time line's Play Sound: the
// sound plays over its range, or stops.
class SoundPlaySlot final : public ElementEditor<SoundPlayerTag> {
 public:
  bool OpenEditorFor(Element* element) override {
    // False means there is no open sound to act on. True covers both starting and stopping.
    if (!::SoundElementFacade(element)) return false;
    SoundElementTogglePlay(element);
    return true;
  }
};

// Passes the movie calls on. The :: keeps these methods from calling themselves, as in
// SoundElementSlot.
class MovieSoundSlot final : public MovieSoundServices {
 public:
  std::int64_t SoundElement_SampleCount(const Element* sound) override { return ::SoundElement_SampleCount(sound); }
  void Vid_AddSoundToMovie(const Atlas::FS_Locator& movie, const Element* sound, std::int64_t firstSample,
                           std::int64_t endSample, double movieTime) override {
    ::Vid_AddSoundToMovie(movie, sound, firstSample, endSample, movieTime);
  }
};

}  // namespace

void Sounds_Install() {
  // Static objects, since the slots keep pointers to them after this function returns. A second
  // call installs the same objects again.
  static SoundElementSlot sounds;
  static SoundCreationSlot creation;
  static SoundPlaySlot player;
  static MovieSoundSlot movieSound;
  // Registers the routines that create, copy and free elements of this kind.
  Element_SetKindRoutines(kKindSound, &Sound_KindRoutines());
  SoundElements::Install(&sounds);
  SoundCreation::Install(&creation);
  SoundPlayer::Install(&player);
  MovieSound::Install(&movieSound);
}

void Sounds_Uninstall() {
  // Clears everything Sounds_Install set. The static objects themselves live on, so the slots can
  // be installed again later.
  Element_SetKindRoutines(kKindSound, nullptr);
  SoundElements::Install(nullptr);
  SoundCreation::Install(nullptr);
  SoundPlayer::Install(nullptr);
  MovieSound::Install(nullptr);
}
