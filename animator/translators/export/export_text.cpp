/*
 * Gives the exporters their line output, control-byte replacement in names and number formatting,
 * none of it dependent on the locale.
 */
#include "animator/translators/export/export_text.h"

#include <charconv>

#include "base/files/strm_stream.h"

namespace BabelLib {

void WriteTextLine(Atlas::Strm_Stream& s, std::string_view line) {
  if (!line.empty()) s.Write(line.data(), std::uint32_t(line.size()));
  s.Write("\n", 1);
}

std::string SingleLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32) c = '_';
  return out;
}

std::string FixedReal(double value, int decimals) {
  // Room for the 309 integer digits of the largest double with sign, point and up to 89 decimals;
  // a result that does not fit becomes "0".
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

}  // namespace BabelLib
