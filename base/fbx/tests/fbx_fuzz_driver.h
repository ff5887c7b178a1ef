#pragma once
// One outside file through the whole reader: the node tree, the scene, and
// every model's transforms and curves.  False when anything but the reader's
// own refusal escapes.
#include <cstddef>
#include <cstdint>

namespace FbxFuzz {

bool ReadChecked(const std::uint8_t* data, std::size_t size);

}  // namespace FbxFuzz
