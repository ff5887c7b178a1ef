/*
 * Keeps a table of names with repeat counters, searched from the front; entries are never removed,
 * so a reference's index stays valid for BuildName.
 */
#include "base/unique_name.h"

namespace Atlas {

UniqueName::Reference UniqueName::FindOrAdd(std::string_view name) {
  name = name.substr(0, kNameBytes);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Counting starts at 0 for a new entry, so three meetings of "Box" build Box, Box_1 and Box_2.
    if (entries_[i].name == name) return {std::int32_t(i), ++entries_[i].counter};
  }
  entries_.push_back({std::string(name), 0});
  return {std::int32_t(entries_.size() - 1), 0};
}

std::string UniqueName::BuildName(const Reference& reference) const {
  if (reference.entry < 0 || std::size_t(reference.entry) >= entries_.size()) return {};
  std::string result = entries_[std::size_t(reference.entry)].name;
  if (reference.number != 0) {
    result += '_';
    if (reference.number > 0 && reference.number <= 99999) result += std::to_string(reference.number);
  }
  return result;
}

}  // namespace Atlas
