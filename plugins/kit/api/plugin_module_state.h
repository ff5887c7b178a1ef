#pragma once
// The state a plug-in with an entry of its own keeps in its module: the
// markers that tell it was set up in this process, the callback and
// reference value of the call being answered, the instance's two blocks as
// the plug-in's records, and the host's sticky answer while generating.
// Every handler refreshes it from its record: the blocks may move between
// calls, and another instance may be answered in between.
#include <cstdint>
#include <cstring>

#include "plugins/abi/plugin_records.h"

template <class Params, class Work>
struct PlugInModuleState {
  std::uint32_t marker1;
  std::uint32_t marker2;
  HostCallbackProc callback;
  void* refcon;
  Params* params;
  Work* work;
  std::int32_t LastCallbackResult;  // sticky while generating

  bool Marked(std::uint32_t first, std::uint32_t second) const { return marker1 == first && marker2 == second; }
  void Mark(std::uint32_t first, std::uint32_t second) {
    marker1 = first;
    marker2 = second;
  }
  // The header's callback, reference value and block pointers.
  void Refresh(const PlugInCallHeader& header) {
    callback = header.callback;
    refcon = header.refcon;
    params = static_cast<Params*>(header.data);
    work = static_cast<Work*>(header.secondData);
  }
  // Sends a callback block whose first field is the reference value; 3 when
  // the call came without a callback.
  std::int32_t CallHost(std::uint32_t code, std::uint32_t size, void* block) const {
    if (!callback) return kPlugInBadRecordErr;
    std::memcpy(block, &refcon, sizeof refcon);
    return callback(code, size, block);
  }
  // The same while generating: nothing is sent once a call has failed, and
  // a failure is remembered.
  std::int32_t CallHostSticky(std::uint32_t code, std::uint32_t size, void* block) {
    if (LastCallbackResult != 0) return LastCallbackResult;
    LastCallbackResult = CallHost(code, size, block);
    return LastCallbackResult;
  }
};
