/*
 * Copies the text character by character into a second string, putting values in on the way, and
 * stores the result only at the end, so the scan never meets inserted characters.
 */
#include "base/substitute_params.h"

#include <string>
#include <vector>

#include "base/platform_text.h"

void FWSubstituteParams(FWString& text, std::initializer_list<const FWString*> values) {
  const char* data = text.Data();
  const std::uint32_t length = text.Length();
  std::vector<bool> placed(values.size(), false);
  std::string result;
  for (std::uint32_t i = 0; i < length; ++i) {
    // With two values, '^1' gives index 1, while '^/' wraps to 255 and the last character yields
    // 2, neither of which is an index.
    const std::size_t digit = i + 1 < length ? std::size_t(std::uint8_t(data[i + 1] - '0')) : values.size();
    if (data[i] == '^' && digit < values.size() && !placed[digit] &&
        FWCharKindAt(data, length, i) == kCharSingleByte && FWCharKindAt(data, length, i + 1) == kCharSingleByte) {
      const FWString& value = *values.begin()[digit];
      result.append(value.Data(), value.Length());
      placed[digit] = true;
      ++i;
    } else {
      result += data[i];
    }
  }
  text.Set(result.data(), std::uint32_t(result.size()));
}
