#pragma once
// The questions that ask for one value: a name, an integer, a number (or a
// reference text in its place) and the limits of a slider.  Each answers
// true on OK; on Cancel, or when its dialog cannot be shown, the caller's
// values are left as they were.
#include <cstdint>

#include "base/fw_string.h"
#include "base/pstring_ring.h"

// Leading and trailing blanks, tabs and line ends are not part of the name;
// a name longer than `maximum` bytes is refused while it is typed and an
// empty one on OK.  The prompt, when given, is the dialog's title.
bool AskForName(FWString& name, std::int32_t maximum, const FWString* prompt = nullptr);
// The counted string is always rewritten (unchanged after Cancel).
bool AskForPascalName(PStr* name, std::int32_t maximum, const FWString* prompt = nullptr);
// A value outside minimum..maximum asks through the out-of-range alert,
// whose Cancel keeps the previous value; negative entries count as 0.
bool AskForInteger(const FWString& name, std::int32_t minimum, std::int32_t maximum, std::int32_t preset,
                   std::int32_t& value);
// A number outside the limits asks through the out-of-range alert, as for
// the integer.
bool AskForFloat(const FWString& title, double minimum, double maximum, double& value);
// A reference text ("@..." expressions) is returned as it was typed with the
// value unchanged; after a number the text is empty.
bool AskForFloatOrReference(const FWString& title, double minimum, double maximum, double& value,
                            FWString& reference);
// A limit that is not editable is hidden and comes back as it was given; a
// maximum below the minimum is exchanged with it.
bool AskForSliderRange(float& minimum, float& maximum, bool minimumEditable, bool maximumEditable);

// Layouts and item ids.
inline constexpr std::int32_t kEnterNameLayout = 325, kEnterNameField = 4;
inline constexpr std::int32_t kSingleIntegerLayout = 370, kSingleFloatLayout = 367, kSingleValueField = 5;
inline constexpr std::int32_t kSliderRangeLayout = 318, kSliderMinimumField = 5, kSliderMaximumField = 6;
