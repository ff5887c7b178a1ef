#pragma once
// Small option questions of the element commands: the find text and its
// options, the label names, the object-file export options and a link's
// custom movement.  Each answers true on OK and leaves the caller's values
// alone otherwise.
#include <cstdint>

#include "base/fw_string.h"
#include "framework/controls/edit_text.h"

// Option bits: 0 the whole name must equal the text, 1 case counts, 2 the
// text is a pattern with the wildcard character.
bool AskForFindObject(FWString& text, std::uint32_t& options, char& wildcard);
// Labels 1 to 19 take the typed names on OK.
bool AskForLabelNames();
// Element choice 1 whole hierarchies, 2 each selected element; option bits
// 0 and 1 go to the object-file writer; an extra below 0 is not offered,
// else it comes back 0 or 1 (the box starts clear).
bool AskForSaveModelOptions(std::int32_t& choice, std::uint32_t& options, std::int32_t& extra);
// Bit 15 marks a custom movement, bits 0 to 5 its freedoms.
bool AskForMovement(std::uint32_t& word);

// A label name: at most 31 bytes; longer edits are refused whole.
class LabelTextFilter : public EditTextFilter {
 public:
  bool Accept(const FWString& candidate) override { return candidate.Length() <= 31; }
};

inline constexpr std::int32_t kFindLayout = 201, kFindText = 5, kFindWildcard = 9;
inline constexpr std::int32_t kLabelNamesLayout = 328;
inline constexpr std::int32_t kSaveModelLayout = 303, kSaveModelExtraLayout = 386, kSaveModelChoice = 6,
                              kSaveModelExtra = 15;
inline constexpr std::int32_t kMovementLayout = 306;
// The name field and colour swatch of labels 1 to 19.
inline constexpr std::int32_t kLabelNameFields[19] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 23,
                                                      24, 25, 26, 27, 28, 29, 30, 31, 32};
inline constexpr std::int32_t kLabelSwatches[19] = {15, 16, 17, 18, 19, 20, 21, 22, 33, 34,
                                                    35, 36, 37, 38, 39, 40, 41, 42, 43};
