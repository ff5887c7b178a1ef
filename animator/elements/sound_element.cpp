/*
 * Keeps the sound elements: records that place a sound file on the time line, and the opened sound
 * each of them may own. The settings live in the record and outlast the sound, so a file can be
 * opened again at any time and given them through OpenSound. The volume and rate setters write
 * both places, while flags, start time and file change the record alone. Outside, play ranges are
 * absolute times; the sound keeps them as offsets from its own beginning, and the start time
 * converts between the two. Functions handed a null element or one of another kind do nothing or
 * give a default.
 */
#include "animator/elements/sound_element.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "animator/dialogs/sound_recorder_dialog.h"
#include "animator/elements/sound_dialog.h"
#include "animator/elements/sound_file.h"
#include "animator/files/feedback_scopes.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "base/files/fs_actions.h"
#include "base/fw_string.h"
#include "base/fourcc.h"
#include "base/platform_text.h"
#include "base/string_lists.h"
#include "framework/file_dialog_services.h"
#include "framework/user_msg.h"

namespace {

constexpr std::int16_t kSoundNameItem = 7;
// Stored volumes and rates are 16-bit, so the largest factor a record can hold is 32767 / 10000 =
// 3.2767.
constexpr std::int16_t kUnity = 10000;
constexpr std::int16_t kChooserPrompts = 25126, kSoundPrompt = 8;
// The feedback of opening sounds: the status line, the progress phases'
// titles and their units.
constexpr std::int16_t kStatusList = 25107, kReadingFiles = 10;
constexpr std::int16_t kPhaseList = 25109, kLoadingSounds = 23, kReadingFile = 33;
constexpr std::int16_t kUnitList = 25108, kSoundFileUnit = 5, kSoundUnit = 10;
constexpr std::int32_t kProgressInterval = 60;

// A progress phase held for a scope whose title's ^0 is the file's name.
class ReadingFilePhase {
 public:
  // The services pointer is kept for the scope's life, so the pop goes to the object that got the
  // push. Without feedback nothing is pushed, and the destructor pops nothing.
  explicit ReadingFilePhase(const Atlas::FS_Locator& file) : feedback_(UserFeedback::Get()) {
    if (!feedback_) return;
    FWDynamicString title, unit, leaf;
    title.SetFromStringList(kPhaseList, kReadingFile);
    file.GetLeaf(leaf);
    title.SubstituteParam(leaf, 0);
    unit.SetFromStringList(kUnitList, kSoundFileUnit);
    feedback_->User_PushProgressPhase(title, unit, 0, 1, kProgressInterval);
  }
  ~ReadingFilePhase() {
    if (feedback_) feedback_->User_PopProgressPhase();
  }
  // A copy would pop the same phase a second time.
  ReadingFilePhase(const ReadingFilePhase&) = delete;
  ReadingFilePhase& operator=(const ReadingFilePhase&) = delete;

 private:
  UserFeedbackServices* feedback_;
};

// The one checked way from Element to SoundElement: null and other kinds give null, which callers
// have to test. It drops const so that getters and setters can share the check; functions that
// take a const element must therefore only read through the result.
SoundElement* Record(const Element* e) {
  return e && e->kind == kKindSound ? static_cast<SoundElement*>(const_cast<Element*>(e)) : nullptr;
}

// Cue n (from 1); null past the count.
SoundMarker* Cue(const Element* e, std::int32_t n) {
  SoundElement* s = Record(e);
  // The test for n < 1 comes before the cast, since a negative number would turn into a huge
  // unsigned one. With three cues, 3 gives the last one and 4 gives null. The pointer leads into
  // the vector and holds only until a cue is added or deleted.
  if (!s || n < 1 || std::size_t(n) > s->cues.size()) return nullptr;
  return &s->cues[std::size_t(n - 1)];
}

// At most 255 bytes, cut between characters.
void SetText(FWStr<255>& field, const char* text) {
  if (!text) text = "";
  const auto length = std::uint32_t(std::strlen(text));
  // Past 255 bytes, up to the start of the character byte 255 lies in.
  field.Set(text, length <= 255 ? length : FWCharStart(text, 255));
}

// Opens the file as the element's sound with its loop, volume and rate.
void OpenSound(SoundElement* s, const Atlas::FS_Locator& file) {
  // The new sound is set up completely before it replaces the old one. When the file cannot be
  // opened the constructor throws, and the element still has whatever sound it had.
  auto sound = std::make_unique<TW_SoundFile>(file);
  // Bit 0 of the flags is the loop switch.
  sound->SetLooping(s->sflg & 1);
  sound->SetVolume(float(s->volm) / kUnity);
  sound->SetRate(float(s->rate) / kUnity);
  s->sound = std::move(sound);
}

// Hands the scene's calls for this kind to the functions below. It has no state, so one object
// serves every element.
class SoundRoutines final : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override { return SoundElementNew(name); }
  void Copy(const Element* source, Element* target) override { SoundElementCopy(source, target); }
  void Free(Element* element) override { SoundElementFree(element); }
};

}  // namespace

void SoundElementName(const Element* sound, FWString& out) {
  if (Record(sound))
    Element_GetName(sound, out);
  else
    out = "";
}

void SoundElementSetName(Element* sound, const char* name) {
  if (!Record(sound)) return;
  FWDynamicString text;
  text = name ? name : "";
  Element_SetName(sound, text);  // cut to 255 bytes between characters
}

double SoundElementStartTime(const Element* sound) { return Record(sound) ? Record(sound)->startTime : 0; }
void SoundElementSetStartTime(Element* sound, double start) {
  // The open sound is left alone. Its segment is an offset, so the play range moves along: with a
  // segment 1 second in and 1 second long, a start moved from 2 to 5 turns the range 3 to 4 into 6
  // to 7.
  if (SoundElement* s = Record(sound)) s->startTime = start;
}
std::int32_t SoundElementSoundFlags(const Element* sound) { return Record(sound) ? Record(sound)->sflg : 0; }
void SoundElementSetSoundFlags(Element* sound, std::int32_t flags) {
  // An open sound keeps looping as before until the caller passes bit 0 on to it or the file is
  // opened again.
  if (SoundElement* s = Record(sound)) s->sflg = flags;
}
std::int16_t SoundElementVolume(const Element* sound) { return Record(sound) ? Record(sound)->volm : kUnity; }
std::int16_t SoundElementRate(const Element* sound) { return Record(sound) ? Record(sound)->rate : kUnity; }

void SoundElementSetVolume(Element* sound, std::int16_t volume) {
  SoundElement* s = Record(sound);
  if (!s) return;
  s->volm = volume;
  // Without an open sound the value waits in the record, and OpenSound applies it.
  if (s->sound) s->sound->SetVolume(float(volume) / kUnity);
}

void SoundElementSetRate(Element* sound, std::int16_t rate) {
  SoundElement* s = Record(sound);
  if (!s) return;
  s->rate = rate;
  if (s->sound) s->sound->SetRate(float(rate) / kUnity);
}

void SoundElementSetVolumeFraction(Element* sound, float fraction) {
  SoundElement* s = Record(sound);
  if (!s) return;
  // The record keeps steps of 1/10000, cut toward zero, while the open sound gets the fraction
  // itself. 0.12345 is stored as 1234, and a sound opened later from the record plays at 0.1234.
  s->volm = std::int16_t(std::trunc(double(fraction) * kUnity));
  if (s->sound) s->sound->SetVolume(fraction);
}

void SoundElementSetRateFraction(Element* sound, float fraction) {
  SoundElement* s = Record(sound);
  if (!s) return;
  s->rate = std::int16_t(std::trunc(double(fraction) * kUnity));
  if (s->sound) s->sound->SetRate(fraction);
}

Atlas::FS_Locator SoundElementFileLocator(const Element* sound) {
  return Record(sound) ? Record(sound)->file : Atlas::FS_Locator();
}
void SoundElementSetFileLocator(Element* sound, const Atlas::FS_Locator& file) {
  // A sound already open stays on its old file until SoundElementLoad runs.
  if (SoundElement* s = Record(sound)) s->file = file;
}

// The element goes on owning the sound. The pointer ends when the element is freed, loaded again
// or made the target of a copy, so callers should fetch it anew and not keep it.
TW_Sound* SoundElementFacade(const Element* sound) { return Record(sound) ? Record(sound)->sound.get() : nullptr; }
double SoundElementDuration(const Element* sound) {
  const TW_Sound* facade = SoundElementFacade(sound);
  return facade ? facade->Duration() : 0;
}

void SoundElementPlayRange(const Element* sound, double& start, double& end) {
  start = end = 0;
  const SoundElement* s = Record(sound);
  if (!s) return;
  float segmentStart = 0, segmentLength = 0;
  if (s->sound) s->sound->GetSegment(segmentStart, segmentLength);
  // A start time of 10 with a segment 1.5 seconds in and 2 long gives 11.5 to 13.5. When no sound
  // is open the segment stays 0, and the range is empty at the element's start time.
  start = s->startTime + segmentStart;
  end = start + segmentLength;
}

void SoundElementSetPlayRange(Element* sound, double start, double end) {
  SoundElement* s = Record(sound);
  if (!s || !s->sound) return;
  // The sound keeps its segment in floats: times far past the sound would
  // be infinities there, their sum no number, and the playback would never
  // end.  Within the sound the segment plays the same.
  const double length = s->sound->Duration();
  double first = start - s->startTime, last = end - s->startTime;
  // Times that are no number (a damaged project's start) would never end
  // the playback: the whole sound plays.
  if (std::isnan(first) || std::isnan(last)) first = 0, last = length;
  // For a 4-second sound starting at 10, the range 8 to 12 becomes the offsets -2 and 2, is
  // clamped to 0 and 2, and plays the first two seconds.
  first = std::clamp(first, 0.0, length);
  last = std::clamp(last, 0.0, length);
  s->sound->SetSegment(float(first), float(last - first));
}

std::int32_t SoundElementCueCount(const Element* sound) {
  return Record(sound) ? std::int32_t(Record(sound)->cues.size()) : 0;
}
std::int32_t SoundElementCueObject(const Element* sound, std::int32_t n) {
  const SoundMarker* c = Cue(sound, n);
  return c ? c->value : 0;
}
double SoundElementCueStart(const Element* sound, std::int32_t n) {
  const SoundMarker* c = Cue(sound, n);
  return c ? c->times[0] : 0;
}
double SoundElementCueLength(const Element* sound, std::int32_t n) {
  const SoundMarker* c = Cue(sound, n);
  return c ? c->times[1] : 0;
}
void SoundElementCueName(const Element* sound, std::int32_t n, FWString& out) {
  // With no such cue the caller's text is left as it was, not emptied.
  if (const SoundMarker* c = Cue(sound, n)) out = c->name;
}
void SoundElementSetCueObject(Element* sound, std::int32_t n, std::int32_t object) {
  if (SoundMarker* c = Cue(sound, n)) c->value = object;
}
void SoundElementSetCueStart(Element* sound, std::int32_t n, double start) {
  if (SoundMarker* c = Cue(sound, n)) c->times[0] = start;
}
void SoundElementSetCueLength(Element* sound, std::int32_t n, double length) {
  if (SoundMarker* c = Cue(sound, n)) c->times[1] = length;
}
void SoundElementSetCueName(Element* sound, std::int32_t n, const char* name) {
  if (SoundMarker* c = Cue(sound, n)) SetText(c->name, name);
}

void SoundElementAddCue(Element* sound, std::int32_t object, double start, double length) {
  SoundElement* s = Record(sound);
  if (!s) return;
  // The new cue takes the next number, count + 1, and its name is left as SoundMarker sets it.
  // When memory runs out the cue is dropped and the list stays unchanged, so the count tells
  // whether it was added.
  try {
    SoundMarker cue;
    cue.value = object;
    cue.times[0] = start;
    cue.times[1] = length;
    s->cues.push_back(cue);
  } catch (const std::bad_alloc&) {
  }
}

void SoundElementDeleteCue(Element* sound, std::int32_t n) {
  SoundElement* s = Record(sound);
  // Cue also answers null for an element that is no sound, so s is not touched then. Later cues
  // move down by one: after deleting cue 2 of 4, the old cue 3 is cue 2. A loop that deletes
  // several should run from the highest number down.
  if (Cue(sound, n)) s->cues.erase(s->cues.begin() + (n - 1));
}

Element* SoundElementNew(const FWString* name) {
  auto* s = new SoundElement;
  Element_InitSmall(s, kKindSound);
  try {
    if (name) {
      Element_SetName(s, *name);
    } else {
      FWDynamicString text;
      // The number is one more than the count of sounds, so with two counted the name is asked for
      // number 3.
      Element_NumberedName(kKindNameList, kSoundNameItem, Element_CountOfKind(kKindSound) + 1, text);
      Element_SetName(s, text);
    }
  } catch (...) {
    // Naming can throw after the common parts are set up. They are released before the record, and
    // the exception goes on to the caller.
    Element_FreeParts(s);
    delete s;
    throw;
  }
  s->volm = kUnity;
  s->rate = kUnity;
  return s;
}

void SoundElementFree(Element* sound) {
  SoundElement* s = Record(sound);
  if (!s) return;
  // The sound goes first, while the element is still whole: SoundElementTogglePlay gives the
  // element to the playback callbacks as their argument.
  s->sound.reset();
  Element_FreeParts(s);
  delete s;
}

void SoundElementCopy(const Element* source, Element* target) {
  const SoundElement* s = Record(source);
  SoundElement* t = Record(target);
  if (!s || !t) return;
  Element_CopyCommon(s, t);
  t->sflg = s->sflg;
  t->trak = s->trak;
  t->chan = s->chan;
  t->file = s->file;
  t->marker = s->marker;
  t->cues = s->cues;
  t->startTime = s->startTime;
  // The target's old sound is dropped before the new file is opened, so a throw below cannot leave
  // it with a sound that disagrees with the settings just copied.
  t->sound.reset();
  if (s->sound) {
    // A second sound is opened, so the copy plays, stops and draws apart from its source. File and
    // loop state come from the source's open sound and not from its record, because the two can
    // differ after the setters above.
    auto sound = std::make_unique<TW_SoundFile>(s->sound->FileLocator());
    sound->SetLooping(s->sound->IsLooping());
    t->sound = std::move(sound);
  }
  // These come after the sound is in place, since the setters pass the values on to it as well as
  // storing them.
  SoundElementSetVolume(t, s->volm);
  SoundElementSetRate(t, s->rate);
}

bool SoundElementLoad(Element* sound) {
  SoundElement* s = Record(sound);
  if (!s) return false;
  // Dropped at once, so every false return below leaves the element without a sound.
  s->sound.reset();
  // A sound that names no file has nothing to load, and must not fail the
  // open or merge that loads the project's sounds.
  if (s->file.IsEmpty()) return false;
  StatusLineScope status({kStatusList, kReadingFiles});
  ReadingFilePhase phase(s->file);
  // Any failure ends as false here, which lets ReloadAllSounds go on to the next element.
  try {
    OpenSound(s, s->file);
    return true;
  } catch (...) {
    s->sound.reset();
    return false;
  }
}

bool ReloadAllSounds() {
  const std::int32_t count = Element_CountOfKind(kKindSound);
  if (count == 0) return false;
  ProgressScope progress({kPhaseList, kLoadingSounds}, {kUnitList, kSoundUnit}, count, kProgressInterval);
  std::int32_t done = 0;
  for (Element* e = Element_FirstOfKind(kKindSound); e; e = Element_NextOfKind(e)) {
    // Counted before the load, so three sounds report 1, 2 and 3 as each begins, and one that
    // fails to open counts too. The result tells only that there were sounds, not that they
    // opened.
    progress.Set(++done);
    SoundElementLoad(e);
  }
  return true;
}

namespace {

// The open dialog for sounds; empty when cancelled or without a dialog.
Atlas::FS_Locator ChooseSoundFile() {
  FileDialogServices* dialogs = FileDialogs::Get();
  // A missing dialog service ends like a cancelled dialog: the empty locator makes NewSoundElement
  // return null without an alert.
  if (!dialogs) return {};
  FWDynamicString title;
  GetIndStringToFWString(title, kChooserPrompts, kSoundPrompt);
  const std::vector<FWFileFilter> filters = {
      {"All Sound Files", {Atlas::MakeFourCC("AIFF"), Atlas::MakeFourCC("WAVE"), Atlas::MakeFourCC("MooV")}},
      {"All Files", {Atlas::MakeFourCC("****")}}};
  std::int32_t chosen = 0;
  std::string path;
  if (!dialogs->RunOpenDialog(title.CString(), filters, "", chosen, path)) return {};
  return Atlas::FS_Locator(path.c_str());
}

}  // namespace

Element* NewSoundElement(std::int32_t kind, const Atlas::FS_Locator& given) {
  Atlas::FS_Locator file;
  if (kind == kSoundFromFile) {
    file = given;
  } else if (kind == kSoundFromChosenFile) {
    file = ChooseSoundFile();
  } else if (kind == kSoundFromRecording) {
    try {
      file = RunSoundRecorder();
    } catch (const Aud_Exception& failure) {
      // The engine's text goes in as an argument, because a percent sign in it would be read as a
      // directive if it were the format itself.
      FWUserMsg alert("%s", failure.what());
      alert.RunModal();
      return nullptr;
    }
  }
  // An unknown kind leaves the locator empty and ends here too. Nothing has been created yet, so
  // there is nothing to free.
  if (file.IsEmpty() || !Atlas::FS_FileExists(file)) return nullptr;
  Element* element = Element_Create(kKindSound);
  SoundElement* s = Record(element);
  if (!s) return nullptr;
  // From here the element belongs to this function until it is returned, so both handlers free it.
  try {
    StatusLineScope status({kStatusList, kReadingFiles});
    ProgressScope phase({kPhaseList, kLoadingSounds}, {kUnitList, kSoundFileUnit}, 1, kProgressInterval);
    s->trak = 0;
    OpenSound(s, file);
    // Stored only once the file has opened.
    s->file = file;
    // Named after its file.
    FWDynamicString leaf;
    // "/sounds/horn.aif" gives "horn.aif". Without a slash find_last_of returns npos, which wraps
    // to 0 when 1 is added, and the whole path is the name.
    leaf = file.PathString().substr(file.PathString().find_last_of('/') + 1).c_str();
    Element_SetName(s, leaf);
  } catch (const Aud_Exception& failure) {
    SoundElementFree(s);
    FWUserMsg alert("%s", failure.what());
    alert.RunModal();
    return nullptr;
  } catch (...) {
    SoundElementFree(s);
    return nullptr;
  }
  return s;
}

void SoundElementTogglePlay(Element* sound) {
  TW_Sound* facade = SoundElementFacade(sound);
  if (!facade) return;
  if (!facade->IsStopped()) {
    facade->Stop();
    return;
  }
  double start = 0, end = 0;
  SoundElementPlayRange(sound, start, end);
  // An empty range would play nothing, so it is widened to the whole sound, from the start time to
  // the start time plus the duration.
  if (start == end) {
    start = SoundElementStartTime(sound);
    end = start + SoundElementDuration(sound);
  }
  SoundElementSetPlayRange(sound, start, end);
  // The dialog follows the playback only when it is showing this very element.
  if (DFWDialogSound* dialog = SoundDialog(); dialog && SoundDialogIsShowing(sound)) dialog->ShowPlayback(true);
  // The layout window's cursor starts from the playback's time.
  if (auto* file = dynamic_cast<TW_SoundFile*>(facade)) file->ResetCursor();
  // Both callbacks get the element as their argument, so it has to live as long as the playback.
  facade->Play(SoundDialogPlaybackStopped, sound, SoundDialogTick, sound);
}

ElementKindRoutines& Sound_KindRoutines() {
  // Built on the first call and kept to the program's end, so the registered pointer stays good.
  static SoundRoutines routines;
  return routines;
}
