// The shared deleter of streams, contexts, dialogs and image buffers.
#include "animator/plugin_host/api/api_support.h"

namespace HostApi {

void DestroyObject(std::uint32_t handle) {
  static constexpr Atlas::FourCC kKinds[] = {kStreamKind, kContextKind, kDialogKind, kImageBufferKind};
  Guarded([&] { HostHandleDestroy(handle, kKinds, 4); });
}

}  // namespace HostApi

extern "C" {

void TW_CloseStream(TW_Stream stream) { HostApi::DestroyObject(HostApi::Id(stream)); }
void TW_DestroyContext(TW_Context context) { HostApi::DestroyObject(HostApi::Id(context)); }
void TW_DestroyDialog(TW_Dialog dialog) { HostApi::DestroyObject(HostApi::Id(dialog)); }

}  // extern "C"
