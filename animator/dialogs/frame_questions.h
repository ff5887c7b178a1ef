#pragma once
// The questions about time and files asked in the middle of a command: a
// range of frames, the frame rate, whether to save a changed file, and a
// colour kept as four bytes.  Frame numbers given and returned are the
// program's own (from 1; fields counted in fields mode); the user sees and
// types them with the project's frame-number offset, and as frames.
#include <cstdint>

#include "base/fw_string.h"

namespace Atlas {
class FS_Locator;
}

// True on OK; first is then never after last, and reversed says whether
// the range was typed last frame first.  `maximum` is the highest frame.
bool AskForFrameRange(std::int32_t& first, std::int32_t& last, bool& reversed, std::int32_t maximum, bool fields);
// The plain range with the caller's text in the message; no swap button.
bool AskForFrameSpan(std::int32_t& first, std::int32_t& last, std::int32_t maximum, const FWString& text);
// The rate counts fields with `fields` on (twice the frames shown).
bool AskForFrameRate(double& rate, bool& fields);

// 0 Cancel, 1 save, 2 do not save; 3 and 4 the same with F1 held.
enum SaveChangesAnswer : std::int32_t {
  kSaveCancelled = 0, kSaveFile = 1, kDontSave = 2, kSaveFileHeld = 3, kDontSaveHeld = 4
};
// Exceptions pass to the caller (after the dialog is gone).
std::int32_t AskSaveChanges(const Atlas::FS_Locator& file);
// Its message: the file's name and the folder that holds it, as they are.
void SaveChangesMessage(const Atlas::FS_Locator& file, FWString& out);

// The colour as four bytes A, R, G, B, through the colour picker; true
// when it was accepted.  False, and the bytes alone, without a picker.
bool AskForPackedColor(bool showAlpha, std::uint8_t argb[4], const FWString* prompt);

// The number the user sees for a frame of the program, and back.
std::int32_t FrameQuestion_Shown(std::int32_t frame, bool fields);
std::int32_t FrameQuestion_Internal(std::int32_t shown, bool fields);

// Layouts and item ids.
inline constexpr std::int32_t kFrameRangeLayout = 312, kFrameRangeMessage = 4, kFrameRangeFirst = 5,
                              kFrameRangeLast = 6, kFrameRangeSwap = 7;
inline constexpr std::int32_t kFrameRateLayout = 311, kFrameRateField = 5, kFrameRateFields = 6;
inline constexpr std::int32_t kSaveChangesLayout = 307, kSaveChangesSave = 1002, kSaveChangesDontSave = 1004,
                              kSaveChangesIcon = 1005, kSaveChangesMessage = 1006;
