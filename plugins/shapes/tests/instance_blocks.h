#pragma once
// The instance's two blocks as a test host keeps them: 'ALOC' sizes them
// and hands back their addresses.
#include <cstddef>
#include <vector>

#include "plugins/abi/plugin_records.h"

struct InstanceBlocks {
  std::vector<unsigned char> data, second;
  std::int32_t Allocate(void* block) {
    auto* b = static_cast<HostAllocBlock*>(block);
    data.resize(std::size_t(b->dataSize));
    second.resize(std::size_t(b->secondSize));
    b->data = data.data();
    b->secondData = second.data();
    return 0;
  }
};
