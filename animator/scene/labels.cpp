#include "animator/scene/labels.h"

#include <algorithm>
#include <array>

#include "animator/scene/element_name.h"
#include "base/byte_order.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

namespace {

struct LabelColor {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
};
using ColorTable = std::array<LabelColor, kLabelCount>;

struct LabelTable {
  std::array<FWStr<kElementNameMax>, kLabelCount> names;
  ColorTable normal;
  ColorTable alternate;
};

LabelTable& Labels() {
  static LabelTable table;
  return table;
}

// An 'LCOL' resource: 20 entries of three big-endian 16-bit components
// (red, green, blue) in label order.
bool ReadColorTable(int16_t id, ColorTable* out) {
  ResourceData data(Atlas::MakeFourCC("LCOL"), id);
  constexpr uint32_t kEntryBytes = 6;
  if (!data.Data() || data.Length() < kLabelCount * kEntryBytes) return false;
  for (int32_t n = 0; n < kLabelCount; ++n) {
    const uint8_t* entry = data.Data() + n * kEntryBytes;
    (*out)[n] = {Atlas::LoadBE16(entry), Atlas::LoadBE16(entry + 2), Atlas::LoadBE16(entry + 4)};
  }
  return true;
}

int32_t ClampLabel(int32_t n) { return std::clamp(n, int32_t{0}, kLabelCount - 1); }

}  // namespace

bool Label_LoadTables() {
  LabelTable& table = Labels();
  for (int32_t n = 0; n < kLabelCount; ++n) {
    FWStr<255> text;
    GetIndStringToFWString(text, kLabelNameList, static_cast<int16_t>(n + 1));
    CutToElementName(text, table.names[n]);
  }
  ColorTable normal;
  ColorTable alternate;
  if (!ReadColorTable(kLabelColorsNormal, &normal) || !ReadColorTable(kLabelColorsAlternate, &alternate))
    return false;
  table.normal = normal;
  table.alternate = alternate;
  return true;
}

void Label_GetName(int32_t n, FWString& out) {
  if (n < 0 || n >= kLabelCount) return;
  out = Labels().names[n];
}

void Label_SetName(int32_t n, const FWString& name) {
  if (n < 0 || n >= kLabelCount) return;
  CutToElementName(name, Labels().names[n]);
}

uint32_t Label_GetColor(int32_t n, bool alternate) {
  const LabelColor& c = (alternate ? Labels().alternate : Labels().normal)[ClampLabel(n)];
  return 0xFF000000u | uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

int32_t Label_MapStored(int32_t version, int32_t label) {
  if (version < 3999) {
    // Files before version 3999 numbered their labels differently. Their
    // label 10 had no place in the table (it pointed one past the end, which
    // showed the last entry's colour); it becomes that last entry.
    static constexpr int32_t kOldToNew[] = {0, 6, 4, 17, 19, 15, 13, 9, 3, 1, kLabelCount - 1};
    if (label >= 1 && label <= 10) label = kOldToNew[label];
  }
  // A file is outside input: whatever it stores, the label stays a label.
  return ClampLabel(label);
}
