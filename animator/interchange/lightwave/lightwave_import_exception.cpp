/*
 * Turns a failure's code into its string-list message; a line of 0 or below substitutes empty
 * text.
 */
#include "animator/interchange/lightwave/lightwave_import_exception.h"

#include <string>

#include "base/string_lists.h"

void LightWaveImportException::GetMessage(FWString& text) const {
  GetIndStringToFWString(text, kLightWaveMessageList, code);
  const std::string number = line > 0 ? std::to_string(line) : std::string();
  text.SubstituteParam(FWDynamicString(number.c_str()), 0);
}
