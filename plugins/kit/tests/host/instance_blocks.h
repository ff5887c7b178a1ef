#pragma once
// The instance's two blocks as a test host of its own keeps them: 'ALOC'
// sizes them and hands back their addresses, and each call's header names
// them with the host's callback.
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
  // A block not yet given goes as none; the reference value is this.
  template <class R>
  void Fill(R& record, HostCallbackProc callback) {
    record.header.data = data.empty() ? nullptr : data.data();
    record.header.dataSize = std::int32_t(data.size());
    record.header.secondData = second.empty() ? nullptr : second.data();
    record.header.secondSize = std::int32_t(second.size());
    record.header.callback = callback;
    record.header.refcon = this;
  }
};
