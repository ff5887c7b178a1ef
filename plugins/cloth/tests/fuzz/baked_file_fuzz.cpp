// ScanBakedFile and ReadBakedFrame over arbitrary files, through a host
// stream over the input's bytes (reads only; host memory from malloc).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "plugins/abi/host_api.h"
#include "plugins/cloth/baked_file.h"
#include "plugins/cloth/model_transform_state.h"
#include "plugins/kit/plugin_memory.h"

namespace {
const std::uint8_t* gData = nullptr;
std::int32_t gSize = 0, gPosition = 0;
TW_Stream Open() {
  gPosition = 0;
  return reinterpret_cast<TW_Stream>(&gData);
}
}  // namespace

extern "C" {
int32_t TW_ReadStream(TW_Stream, void* buffer, int32_t* count) {
  const int32_t n = std::max(0, std::min(*count, gSize - gPosition));
  if (n > 0) std::memcpy(buffer, gData + gPosition, std::size_t(n));
  gPosition += n;
  *count = n;
  return 0;
}
int32_t TW_WriteStream(TW_Stream, const void*, int32_t* count) {
  *count = 0;
  return -1;
}
int32_t TW_SetStreamPosition(TW_Stream, int32_t position) {
  if (position < 0 || position > gSize) return -1;
  gPosition = position;
  return 0;
}
int32_t TW_GetStreamPosition(TW_Stream) { return gPosition; }
int32_t TW_GetStreamSize(TW_Stream) { return gSize; }
void TW_CloseStream(TW_Stream) {}

int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HostAllocHook = [](std::int64_t n) { return std::malloc(std::size_t(n)); };
  HostFreeHook = [](void* p) { std::free(p); };
  if (size > 0x7FFFFBFF) return 0;
  gData = data;
  gSize = std::int32_t(size);
  {
    BakeIndex index;
    CBakeRefTable table;
    ScanBakedFile(Open(), index, &table);
    // The first stored frame's number, when there is one, is the one read.
    if (index.frames.Count() > 0) ModelTransformState::Get().frame = index.frames.At(0).frame;
  }
  ReadBakedFrame(Open(), size > 0 ? data[0] % 3 : 0, 0xF0000000u);
  return 0;
}
}
