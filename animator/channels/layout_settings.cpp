/*
 * Serves numbered layout settings from a resource that is read on first use and kept until
 * forgotten, with built-in defaults standing in when the read fails.
 */
#include <optional>

#include "animator/channels/layout_grid.h"
#include "base/byte_order.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"

namespace {

// Index n reads word kWordOfIndex[n - 1]; kDefaults when the resource cannot be read.
constexpr int kWordOfIndex[9] = {3, 4, 8, 6, 7, 5, 0, 1, 2};
// In index order, not word order: index 4 answers word 6 of the resource, or 62.
constexpr std::int32_t kDefaults[9] = {15, 18, 18, 62, 18, 31, 9, 9, 0};

std::optional<LayoutSettings>& Cached() {
  static std::optional<LayoutSettings> settings;
  return settings;
}

}  // namespace

bool Layout_ReadSettings(std::uint32_t type, std::int16_t id, LayoutSettings& out) {
  Handle handle = GetResource(type, id);
  if (!handle) return false;
  const bool whole = handle->data && GetHandleSize(handle) >= 36;
  // Longer data passes and its tail is ignored; shorter data leaves out untouched.
  if (whole)
    for (int i = 0; i < 9; ++i) out.words[i] = std::int32_t(Atlas::LoadBE32(handle->data + 4 * i));
  ReleaseResource(handle);
  return whole;
}

std::int32_t Layout_GetSettingsValue(std::int32_t index) {
  if (index < 1 || index > 9) return 0;
  // A failed read is not kept, so the next query tries the resource again.
  if (!Cached()) {
    LayoutSettings read;
    if (Layout_ReadSettings(Atlas::MakeFourCC("ALYT"), 128, read)) Cached() = read;
  }
  return Cached() ? Cached()->words[kWordOfIndex[index - 1]] : kDefaults[index - 1];
}

void Layout_ForgetSettings() { Cached().reset(); }
