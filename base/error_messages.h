#pragma once
// The error-message tables: they turn a numeric system error code (such as
// -108, out of memory) into a user text.  Three resources, all id 128:
//   'MERU' the general text for codes no table knows: a counted string of at
//          most 63 characters, in which "^0" stands for the code;
//   'MERR' texts for ranges of codes: a 32-bit count, then records of lowest
//          code, highest code and a 64-byte text field;
//   'MERC' texts for single codes: a 32-bit count, then records of a code and
//          a 64-byte text field.
// A text field is a length byte and up to 63 characters.  Big-endian.
// Loaded once at start-up; read-only afterwards; user-interface thread only.
#include <cstdint>

#include "base/fourcc.h"

class FWString;

namespace Atlas {

inline constexpr FourCC kGeneralErrorTextType = MakeFourCC("MERU");
inline constexpr FourCC kErrorRangeTableType = MakeFourCC("MERR");
inline constexpr FourCC kErrorCodeTableType = MakeFourCC("MERC");
inline constexpr int kErrorMessageTablesId = 128;
inline constexpr int kErrorTextFieldSize = 64;
inline constexpr int kErrorTextMaxLength = 63;

// Reads the three tables from the open resource files, replacing what was
// loaded before.  A missing or short resource ends the loading silently;
// what was read so far stays.
void LoadErrorMessageTables();

// The text for a code: the first single-code record that matches, else the
// first range that holds it, else the general text with its first "^0"
// replaced by the code.  False, leaving text unchanged, when there is none.
bool ErrorMessageForCode(FWString& text, std::int16_t code);

}  // namespace Atlas
