#pragma once
// The sound element (kind 8): a sound file placed on the time line at a
// start time, with its volume, rate, loop flag and cues, and the sound it
// owns while the file is open.  Volume and rate are 16-bit, 10000 for 1.0.
#include <cstdint>

#include "animator/scene/element_kind_routines.h"
#include "animator/scene/sound_element_record.h"
#include "base/files/fs_locator.h"

class FWString;

// Accessors; a null element gives the defaults (empty, 0, 10000).
void SoundElementName(const Element* sound, FWString& out);
void SoundElementSetName(Element* sound, const char* name);
double SoundElementStartTime(const Element* sound);
void SoundElementSetStartTime(Element* sound, double start);
std::int32_t SoundElementSoundFlags(const Element* sound);
void SoundElementSetSoundFlags(Element* sound, std::int32_t flags);
std::int16_t SoundElementVolume(const Element* sound);
std::int16_t SoundElementRate(const Element* sound);
// Stores the value and passes value / 10000 to the open sound.
void SoundElementSetVolume(Element* sound, std::int16_t volume);
void SoundElementSetRate(Element* sound, std::int16_t rate);
// Stores trunc(fraction × 10000) and passes the fraction on.
void SoundElementSetVolumeFraction(Element* sound, float fraction);
void SoundElementSetRateFraction(Element* sound, float fraction);
Atlas::FS_Locator SoundElementFileLocator(const Element* sound);
void SoundElementSetFileLocator(Element* sound, const Atlas::FS_Locator& file);
TW_Sound* SoundElementFacade(const Element* sound);
double SoundElementDuration(const Element* sound);
// Absolute times of the play segment; both 0 without a sound.
void SoundElementPlayRange(const Element* sound, double& start, double& end);
void SoundElementSetPlayRange(Element* sound, double start, double end);

// Cues are numbered from 1; 0 is the main record.  Numbers past the count
// give 0 and set nothing.
std::int32_t SoundElementCueCount(const Element* sound);
std::int32_t SoundElementCueObject(const Element* sound, std::int32_t n);
double SoundElementCueStart(const Element* sound, std::int32_t n);
double SoundElementCueLength(const Element* sound, std::int32_t n);
void SoundElementCueName(const Element* sound, std::int32_t n, FWString& out);
void SoundElementSetCueObject(Element* sound, std::int32_t n, std::int32_t object);
void SoundElementSetCueStart(Element* sound, std::int32_t n, double start);
void SoundElementSetCueLength(Element* sound, std::int32_t n, double length);
void SoundElementSetCueName(Element* sound, std::int32_t n, const char* name);
void SoundElementAddCue(Element* sound, std::int32_t object, double start, double length);
void SoundElementDeleteCue(Element* sound, std::int32_t n);

// A new record named by the text, or 'STR#' 30009 entry 7 and the next
// number; volume and rate 10000.
Element* SoundElementNew(const FWString* name);
void SoundElementFree(Element* sound);
// Copies the settings and cues and opens the source's sound again for the
// target; a failure leaves the target without a sound and passes on.
void SoundElementCopy(const Element* source, Element* target);
// Opens the element's file as its sound (loop, volume and rate from the
// element); false, without a sound, when it cannot be opened.
bool SoundElementLoad(Element* sound);
// Loads every sound element; whether there were any.
bool ReloadAllSounds();

// A new kind-8 element for the file (kSoundFromFile: it must exist), a file
// the user chooses (kSoundFromChosenFile) or a recording the user makes in
// the sound recorder (kSoundFromRecording), not yet in the scene; null when cancelled, when the
// file is missing, or when it cannot be opened (the sound engine's text
// shown in an alert).
Element* NewSoundElement(std::int32_t kind, const Atlas::FS_Locator& file);

// Stops the element's sound when it plays; else plays its play range, or
// the whole sound when the range is empty.  Without a sound, nothing.
void SoundElementTogglePlay(Element* sound);

ElementKindRoutines& Sound_KindRoutines();
// Installs the kind and the sound slots the layout window and the element
// menus use.
void Sounds_Install();
void Sounds_Uninstall();
