#pragma once
// The deformer kinds with parameters of their own past Bend, each with a
// setting of them away from the kind's defaults; and the settings as the
// stream encodes them, to compare two records whole.
#include <cstdint>
#include <vector>

#include "renderer/DeformMgr/source/DeformSettings.h"

namespace deformers_test {

struct KindCase {
  std::int32_t kind;
  void (*set)(DeformerSettings&);
};
const std::vector<KindCase>& KindsWithParameters();

std::vector<std::uint8_t> SettingsBytes(const DeformerSettings& d);

}  // namespace deformers_test
