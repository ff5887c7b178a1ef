#pragma once
// Text lines of the exporters: bytes to the output stream, each line ended
// by a single line feed, and reals in fixed notation whatever the locale.
#include <string>
#include <string_view>

namespace Atlas {
class Strm_Stream;
}

namespace BabelLib {

void WriteTextLine(Atlas::Strm_Stream& s, std::string_view line);
// The text with every control byte (line feed and carriage return among
// them) an underscore: a name taken from another file stays on its line.
std::string SingleLine(std::string_view text);
// `decimals` digits after the point.
std::string FixedReal(double value, int decimals);

}  // namespace BabelLib
