// Format detection, the scan and read passes over a motion file, and the
// alerts they end with.
#include <optional>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/interchange/motion/boujou_file.h"
#include "animator/interchange/motion/bva_file.h"
#include "animator/interchange/motion/bvh_file.h"
#include "animator/interchange/motion/camera_track_file.h"
#include "animator/interchange/motion/motion_import.h"
#include "animator/interchange/motion/motion_reading.h"
#include "animator/interchange/motion/twa_file.h"
#include "animator/scene/element_access.h"
#include "animator/translators/translator_status.h"
#include "base/env_exception.h"
#include "base/container_exceptions.h"

namespace {

// Entries 1 to 7 of this list are the alerts used below.
constexpr int kAlertList = 25300;
constexpr int kStatusList = 25107, kReadingFiles = 10;
constexpr int kPhaseList = 25109, kReadingName = 33;
constexpr int kUnitList = 25108, kByteUnit = 1;

// With no feedback service installed the note is dropped, and callers see only their false result.
void ShowNote(const FWString& text) {
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kAlertNote, text);
}

void LineText(std::int32_t line, FWString& out) {
  FWStr<31> text;
  text.SetNumber(line);
  out = text;
}

// The scan or the read routine of the state's format.
bool RunReader(MotionReader& reader, MotionImportState& state, bool scan) {
  // The scan routines return nothing and report damage by throwing, so a scan that comes back at
  // all counts as finished. The read routines also have a result of their own, which is passed on.
  switch (state.kind) {
    case kMotionBVH:
      if (scan) {
        BvhFile_Scan(reader, state);
        return true;
      }
      return BvhFile_Read(reader, state);
    case kMotionBVA:
      if (scan) {
        BvaFile_Scan(reader, state);
        return true;
      }
      return BvaFile_Read(reader, state);
    case kMotionTWA:
      if (scan) {
        TwaFile_Scan(reader, state);
        return true;
      }
      return TwaFile_Read(reader, state);
    case kMotionCameraTrack:
      if (scan) {
        CameraTrackFile_Scan(reader, state);
        return true;
      }
      return CameraTrackFile_Read(reader, state);
    case kMotionBoujou:
      if (scan) {
        BoujouFile_Scan(reader, state);
        return true;
      }
      return BoujouFile_Read(reader, state);
    default: return true;  // kinds without a reader read nothing
  }
}

// The root's X scale becomes -1 at time 0.
void MirrorRoot(Element* root) {
  // A root without this channel is left as it is.
  Channel* scale = Channel_FindById(Element_GetChannels(root), 1200);
  if (!scale) return;
  const double minusOne = -1.0;
  Channel_StoreValue(scale, KeyAll, ValueTypeDouble, &minusOne);
  Channel_StoreCurrent(scale, ValueTypeDouble, &minusOne);
}

// Both passes share this frame: it opens the file, sets up the progress display, runs the format's
// routine and turns every exception into false, so none reaches the import command.
bool RunPass(MotionImportState* state, Element* root, bool scan) {
  if (!state) {
    MotionImport_ReportError(1);
    return false;
  }
  try {
    // Opened inside the try because the constructor throws for a folder or a FIFO; each pass makes
    // its own reader and so starts again at the first byte.
    MotionReader reader(state->file);
    FWDynamicString status, title, unit;
    status.SetFromStringList(kStatusList, kReadingFiles);
    title.SetFromStringList(kPhaseList, kReadingName);
    title.SubstituteParam(state->file.Leaf(), 0);
    unit.SetFromStringList(kUnitList, kByteUnit);
    // These scopes end in reverse order when the block is left. On an exception they are unwound
    // before the handler runs, so the alert appears after the busy cursor and the phase are gone.
    BabelLib::StatusScope statusEntry(status.CString(), 60);
    BabelLib::PhaseScope phase(title.CString(), unit.CString(), 0, std::int32_t(reader.Size() & 0x7fffffff), 60);
    BusyCursorScope cursor(60);
    const bool finished = RunReader(reader, *state, scan);
    // Mirroring follows the read so that scale keys from the file cannot replace the -1. A scan,
    // or a read without a root, skips it.
    if (!scan && root && (state->options & kMotionMirrorRoot)) MirrorRoot(root);
    return finished;
  } catch (const TokenException& error) {
    // A cancel has its own empty handler below: the user who stopped the import gets no alert,
    // while the catch-all would show one.
    MotionImport_ReportTokenError(error);
  } catch (const User_KeyCancelX&) {
  } catch (const Atlas::StackException&) {
    MotionImport_ReportError(3);
  } catch (...) {
    MotionImport_ReportError(2);
  }
  // Reached only from the handlers, so false stands for a cancel as well as for a failure.
  return false;
}

}  // namespace

// Returns the first format whose recogniser accepts, or 0. An unreadable file, a cancel and an
// unknown format all end in the same 0 without an alert.
std::int16_t MotionImport_DetectFormat(const Atlas::FS_Locator& file) {
  try {
    MotionReader reader(file);
    BusyCursorScope cursor(60);
    // Each recogniser keeps its own state; once all have refused, no later
    // word can change that.
    std::int32_t bvh = 0, bva = 0, twa = 0, track = 0, boujou = 0;
    FWStr<255> word;
    while (reader.Word(word)) {
      reader.Step();
      // Each word goes to the recognisers in this fixed order, so a word that completed two
      // formats would count for the earlier one. For "Segment: Hip Frames:" the BVA probe accepts
      // at the third word and the rest of the file is not read.
      if (BvhFile_Probe(bvh, word)) return kMotionBVH;
      if (BvaFile_Probe(bva, word)) return kMotionBVA;
      if (TwaFile_Probe(twa, word)) return kMotionTWA;
      if (CameraTrackFile_Recognise(track, word)) return kMotionCameraTrack;
      if (BoujouFile_Probe(boujou, word)) return kMotionBoujou;
      // A negative state is a refusal. This exit spares an unrelated large file from being read to
      // its end.
      if (bvh < 0 && bva < 0 && twa < 0 && track < 0 && boujou < 0) return 0;
    }
  } catch (...) {
  }
  return 0;
}

bool MotionImport_Scan(MotionImportState* state) { return RunPass(state, nullptr, true); }

bool MotionImport_Read(MotionImportState* state, Element* root) { return RunPass(state, root, false); }

// Codes 1 and 2 share one text: a null state and an unknown exception look the same to the user.
// Code 3 has its own entry, and any other code, 4 for example, shows nothing.
void MotionImport_ReportError(std::int32_t code) {
  std::int16_t entry = 0;
  if (code == 1 || code == 2) entry = 1;
  else if (code == 3) entry = 3;
  if (!entry) return;
  FWDynamicString text;
  text.SetFromStringList(kAlertList, entry);
  ShowNote(text);
}

// The place of the line number differs by text: parameter 1 after one word, 2 after two words, 0
// when it stands alone. A changed string must keep its parameters in step with its case here.
void MotionImport_ReportTokenError(const TokenException& error) {
  FWDynamicString text, line;
  LineText(error.line, line);
  switch (error.code) {
    case TokenException::kTokenMissing:
      text.SetFromStringList(kAlertList, 4);
      text.SubstituteParam(error.text, 0);
      text.SubstituteParam(line, 1);
      break;
    case TokenException::kUnexpectedToken:
      text.SetFromStringList(kAlertList, 2);
      text.SubstituteParam(error.text, 0);
      text.SubstituteParam(error.secondText, 1);
      text.SubstituteParam(line, 2);
      break;
    // The reader throws this code without a word, so only the line can be named.
    case kMotionCountOutOfRange:
      text.SetFromStringList(kAlertList, 5);
      text.SubstituteParam(line, 0);
      break;
    case TokenException::kNotAnInteger:
    case TokenException::kNotANumber:
      // A file with "Time soon" where an integer is due takes entry 6 with "soon" and its line; a
      // bad decimal number takes entry 7.
      text.SetFromStringList(kAlertList, error.code == TokenException::kNotAnInteger ? 6 : 7);
      text.SubstituteParam(error.text, 0);
      text.SubstituteParam(line, 1);
      break;
    default:
      // An open quote or a failed stream has no text of its own; the user
      // still hears that the file was not read.
      text.SetFromStringList(kAlertList, 1);
      break;
  }
  ShowNote(text);
}
