#pragma once
// Distinct names for exports: counts how often each name has been met and
// turns the n-th repeat of a name into the name followed by "_n".  Callers
// keep the reference they got per object so that it keeps its name for the
// whole export.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Atlas {

class UniqueName {
 public:
  struct Reference {
    std::int32_t entry = 0;   // index into the table
    std::int32_t number = 0;  // 0 for the first meeting of the name
  };

  // Names are compared on their first 32 bytes, byte for byte, case sensitive.
  // An equal entry counts one more meeting; an unknown name gets a new entry.
  Reference FindOrAdd(std::string_view name);
  // The entry's name, followed by "_" and the number when the number is not
  // 0; numbers above 99999 append only the underscore.  Empty for a
  // reference to no entry.
  std::string BuildName(const Reference& reference) const;

 private:
  static constexpr std::size_t kNameBytes = 32;
  struct NameEntry {
    std::string name;  // at most kNameBytes bytes
    std::int32_t counter = 0;  // meetings after the first
  };
  std::vector<NameEntry> entries_;  // in the order the names were first met
};

}  // namespace Atlas
