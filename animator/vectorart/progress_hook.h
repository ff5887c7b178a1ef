// The library's one progress hook, set by whoever drives an import: stage 0
// the parse percentage, stage 1 a translated object's parsed type.  True
// asks the work to stop.
#pragma once

#include <cstdint>
#include <functional>

namespace VUZ {

extern std::function<bool(std::int32_t stage, std::uint32_t value)> progressCallback;

}  // namespace VUZ
