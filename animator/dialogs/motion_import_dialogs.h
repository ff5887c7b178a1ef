#pragma once
// The questions of a motion import: the file's tracks that found no
// element, the kind of element made for them, and the import's options.
// Each answers true to go on; false abandons the import.
#include <cstdint>

struct MotionImportState;

// True when the state is null or every named track is matched, without a
// dialog; else OK.  A dialog that fails is reported and answers false: the
// user never saw the tracks elements would be made for.
bool AskUnmatchedMotion(const MotionImportState* state);
// The joint element choice (bone mode) of the elements made for unmatched
// tracks.  Kinds 5 and 6 answer true at once, unknown kinds false.
bool AskForMotionObject(MotionImportState& state);
// The names, start frame and rotation options; bit 3 is offered only when
// the import produced an element.  Kinds as AskForMotionObject.
bool AskForMotionImportOptions(MotionImportState& state, bool elementProduced);

inline constexpr std::int32_t kMotionImportLayout = 600, kUnmatchedMotionLayout = 698, kMotionObjectLayout = 699;
inline constexpr std::int32_t kMotionImportTitle = 4, kMotionImportStart = 20, kMotionImportFrameTime = 21,
                              kMotionImportFrameCount = 22, kMotionImportOrders = 24, kMotionImportConvert = 25,
                              kMotionImportAdjust = 27;
// The name fields of the nine conversion expressions, in their order.
inline constexpr std::int32_t kMotionImportNames[9] = {6, 7, 8, 10, 11, 12, 14, 15, 16};
inline constexpr std::int32_t kUnmatchedMotionList = 5, kMotionObjectChoice = 7;
inline constexpr std::int32_t kMotionImportTexts = 25301;
