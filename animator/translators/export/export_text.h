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
// `decimals` digits after the point.
std::string FixedReal(double value, int decimals);

}  // namespace BabelLib
