/*
 * Builds file names by putting a number into a pattern, taken from the string list or from the
 * base's own leaf.
 */
#include "animator/handoff/temporary_names.h"

#include "base/fourcc.h"
#include "base/fw_string.h"

namespace {

FWStr<255> Number(std::int32_t n) {
  FWStr<255> text;
  text.SetNumber(n);
  return text;
}

}  // namespace

void MakeTemporaryImageName(const Atlas::FS_Locator& folder, std::int32_t n, Atlas::FS_Locator* out, int entry) {
  FWStr<255> name;
  name.SetFromStringList(kHandOffNames, entry);
  name.SubstituteParam(Number(n), 0);
  Atlas::FS_Locator result = folder;
  result.Append(name);
  result.SetKind(Atlas::MakeFourCC("TWDI"));
  *out = result;
}

// The result is built in a copy and assigned last, so out may be the base itself. A leaf "shot^1"
// with n = 7 becomes "shot7".
void MakeNumberedName(const Atlas::FS_Locator& base, std::int32_t n, Atlas::FS_Locator* out) {
  FWStr<255> leaf(base.Leaf());
  leaf.SubstituteParam(Number(n), 1);
  Atlas::FS_Locator result = base;
  result.RemoveLeaf();
  result.Append(leaf);
  *out = result;
}
