/*
 * Parses the text of a LightWave scene into the import state, one section after another. The
 * sections share keyword_: each starts with the keyword the one before left there and hands on the
 * first it does not know after a blank line, so a section absent from the file is passed through
 * without reading anything. RunSection is the common loop; the section functions only give it a
 * handler for their own keywords. It also turns errors into the section's code and line, while a
 * cancel travels up to Read and becomes false.
 */
#include "animator/interchange/lightwave/lightwave_scene_reader.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "animator/channels/channel.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/interchange/lightwave/lightwave_import_exception.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/translators/translator_status.h"
#include "base/env_exception.h"

// Deletes every bone still listed, so a step that puts bones into the scene must take them off
// these lists. In the same way a channel handed on must be cleared from its aux record.
LightWaveImportState::~LightWaveImportState() {
  for (auto& [object, bones] : objectBones)
    for (Element* bone : bones) Element_Delete(bone);
  if (ambientLight && !ambientInScene) Element_Delete(ambientLight);
  for (auto& [effector, aux] : effectorAux) {
    Channel_Free(aux.dissolve);
    Channel_Free(aux.morphAmount);
  }
}

// Adds an empty list at the first call for an object. The reference holds only until a call for
// another new object, which may move the lists.
std::vector<Element*>& LightWaveImportState::BonesOf(Element* object) {
  for (auto& [owner, bones] : objectBones)
    if (owner == object) return bones;
  objectBones.emplace_back(object, std::vector<Element*>{});
  return objectBones.back().second;
}

double LightWaveFinite(double v) {
  if (!std::isfinite(v)) throw std::range_error("number out of range");
  return v;
}

LightWaveSceneReader::LightWaveSceneReader(TokenFile& reader, const LightWaveFilter& filter,
                                           LightWaveImportState& state, std::uint32_t fileSize)
    : reader_(reader), filter_(filter), state_(state), fileSize_(fileSize) {}

// Gives 0 at or past the end, where the unsigned subtraction would wrap to a huge count.
std::uint32_t LightWaveSceneReader::BytesLeft() const {
  const std::uint32_t at = reader_.Position();
  return at < fileSize_ ? fileSize_ - at : 0;
}

bool LightWaveSceneReader::Read() {
  reader_.ExpectToken("LWSC");
  state_.version = reader_.ReadInteger();
  // Versions start at 1; later ones than this reader knows read as the newest.
  if (state_.version < 1) throw LightWaveImportException(kLWNotAScene, ErrorLine());
  keyword_ = Word();
  // A file with nothing after its version is a valid, empty scene.
  if (keyword_.empty()) return true;
  try {
    LightWaveReadFrameSection(*this);
    LightWaveReadObjectSection(*this);
    LightWaveReadLightSection(*this);
    LightWaveReadCameraSection(*this);
    LightWaveReadEffectsSection(*this);
    LightWaveReadOutputSection(*this);
    LightWaveReadViewSection(*this);
  } catch (const User_KeyCancelX&) {
    return false;
  }
  return true;
}

void LightWaveSceneReader::Poll() {
  if (BusyCursorServices* cursor = BusyCursor::Get()) cursor->AnimateBusyCursor();
  BabelLib::StatusSetProgress(std::int32_t(reader_.Position()));
  PollUserCancel();
}

void LightWaveSceneReader::RunSection(std::int32_t code, const Keywords& own, bool firstTaken) {
  try {
    bool first = firstTaken;
    while (!reader_.AtEnd()) {
      Poll();
      // Set by TakeKeywordAgain: the keyword in keyword_ goes through the handler once more and no
      // word is read.
      if (again_) {
        again_ = false;
        first = true;
      }
      if (!first) {
        std::string word = Word();
        if (word.empty()) continue;
        keyword_ = std::move(word);
      }
      first = false;
      if (own(keyword_)) {
        // Cleared here, or the next section would end after its first keyword. That section begins
        // with whatever the handler left in keyword_.
        if (endSection_) {
          endSection_ = false;
          return;
        }
        continue;
      }
      if (keyword_ == "Plugin") {
        reader_.SkipUntilWord("EndPlugin");
        continue;
      }
      // After a blank line this keyword would pass for the start of the next section, so it is
      // taken here with its value.
      if (keyword_ == "PathAlignLookAhead" && filter_.AfterBlankLine()) {
        Word();
        continue;
      }
      if (SectionEnd()) return;
    }
  } catch (const User_KeyCancelX&) {
    // Rethrown as it is, because Read has to tell a cancel from an error.
    throw;
  } catch (const LightWaveImportException&) {
    // Already carries its own code and line, as from a loop run inside this one; the catch below
    // would replace them with the outer section's.
    throw;
  } catch (...) {
    throw LightWaveImportException(code, ErrorLine());
  }
}

bool LightWaveSceneReader::SectionEnd() {
  if (filter_.AfterBlankLine()) return true;
  LightWaveSkipRestOfLine(reader_, filter_);
  return false;
}

std::string LightWaveSceneReader::Word() {
  FWStr<255> word;
  if (!reader_.ReadWord(word)) return {};
  return std::string(word.Data(), word.Length());
}

std::string LightWaveSceneReader::Line() {
  FWStr<255> text;
  reader_.ReadWordOrLine(text, filter_.LineEndChar());
  // A line longer than a name keeps its start; what is left of it is no
  // keyword.  (The byte after a full name was read: a line end there ends it.)
  if (text.Length() == decltype(text)::kCapacity) LightWaveSkipRestOfLine(reader_, filter_);
  return std::string(text.Data(), text.Length());
}

void LightWaveSceneReader::Vector(double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = Number();
}

void LightWaveSceneReader::ColorBytes(std::uint8_t out[3]) {
  for (int k = 0; k < 3; ++k) {
    const double v = Number();
    // From version 3 on, 0.5 gives 127.5 + 0.5 = 128, and 1.7 is held at 1 and gives 255. Older
    // files already hold bytes: 200 stays 200.
    const double byte = Version() >= 3 ? std::clamp(v, 0.0, 1.0) * 255.0 + 0.5 : v;
    out[k] = std::uint8_t(std::int32_t(byte) & 0xff);
  }
}

// Call in file order: an item's number is its position in this list plus one, and 0 stands for no
// parent or target.
void LightWaveSceneReader::PushItem(Element* element, std::int32_t file) {
  state_.items.push_back(LightWaveItem{element, file, 0, 0});
}

// ---------------------------------------------------------------------------
// Sections whose keywords are only read.

void LightWaveReadOutputSection(LightWaveSceneReader& r) {
  r.RunSection(kLWOutputSection, [&r](const std::string& k) {
    // The value is read and dropped, and the comma returns true for "handled". Left out of these
    // lists, such a keyword would end the section when it follows a blank line.
    for (const char* line : {"SaveAnimationName", "SaveANIMFileName", "SaveRGBImagesPrefix", "SaveAlphaImagesPrefix",
                             "SaveFramestoresComment"})
      if (k == line) return r.Line(), true;
    for (const char* integer : {"OutputFilenameFormat", "LockANIMPaletteFrame", "BeginANIMLoopFrame", "RGBImageFormat",
                                "AlphaImageFormat", "AlphaMode"})
      if (k == integer) return r.Integer(), true;
    return false;
  });
}
