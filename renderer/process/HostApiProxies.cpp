// The host API as a process that hosts plug-ins for the renderer exports it
// to them (the renderer process and the 32-bit bridge): every function of
// the host's table forwards its call to the host through the channel the
// process sets (HostApiForwarding.h), and the setters of callbacks and extra
// data and the getters of them answer at once without reaching the host.
// The home path is the renderer's own to set; a resource comes back as a
// copy on the process's heap, which TW_ReleaseResource here frees (not the
// renderer library, so a host that links the library keeps its own).  The
// stream reads and writes of any length and (where the process opens files
// itself) the whole file streams are each process's own.  The exported
// names are listed in shader_exports.list.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "renderer/process/HostApiForwarding.h"

namespace {

constexpr std::string_view kDoNothing[] = {
    "SetControlExtraData", "SetControlHitFunction", "SetDialogExtraData", "SetDialogHitFunction",
    "SetDialogKeyFilterFunction", "SetDialogValidateFunction", "SetEditTextFilter",
    "SetEditTextInternational", "SetGLClickFunction", "SetGLControlMouseMoved", "SetGLDrawFunction",
    "SetListDoubleClickFunction", "SetListReorderFunction", "SetTimerExtraData", "SetTimerFunction",
    "SetUserControlClick", "SetUserControlDraw", "SetUserControlMouseMoved",
};
constexpr std::string_view kAnswerZero[] = {
    "DialogToWindowPtr", "FileRefToFSSpec", "GetBufferBaseAddress", "GetControlExtraData",
    "GetDialogExtraData", "GetDiskImageBuffer", "GetTimerExtraData", "ImageBufferToGWorld",
};

enum class ProxyKind { kForward, kNothing, kZero };

constexpr ProxyKind KindOf(std::string_view name) {
  for (std::string_view n : kDoNothing)
    if (n == name) return ProxyKind::kNothing;
  for (std::string_view n : kAnswerZero)
    if (n == name) return ProxyKind::kZero;
  return ProxyKind::kForward;
}

template <ProxyKind Kind, int Spec>
struct Proxy {
  template <class R, class Failure, class... A>
  static R Run(Failure failure, A... args) {
    return ForwardHostCall<Spec, R>(failure, args...);
  }
};
template <int Spec>
struct Proxy<ProxyKind::kNothing, Spec> {
  template <class R, class Failure, class... A>
  static R Run(Failure, A...) {
    if constexpr (!std::is_void_v<R>) return R{};
  }
};
template <int Spec>
struct Proxy<ProxyKind::kZero, Spec> : Proxy<ProxyKind::kNothing, Spec> {};

}  // namespace

// Names the process does not export are not defined here: TW_ name
// followed by ", 1" marks one.
#define TW_PROXY_SKIP_ReleaseResource ~, 1
#define TW_PROXY_SKIP_LoadImageBuffer ~, 1
#define TW_PROXY_SKIP_SetHomePath ~, 1
#define TW_PROXY_SKIP_GetResource ~, 1
#define TW_PROXY_SKIP_ReadStream ~, 1
#define TW_PROXY_SKIP_WriteStream ~, 1
#if defined(HOST_API_LOCAL_STREAMS)
#define TW_PROXY_SKIP_OpenFileStream ~, 1
#define TW_PROXY_SKIP_CloseStream ~, 1
#define TW_PROXY_SKIP_SetStreamPosition ~, 1
#define TW_PROXY_SKIP_GetStreamPosition ~, 1
#define TW_PROXY_SKIP_GetStreamSize ~, 1
#define TW_PROXY_SKIP_ReadUInt8 ~, 1
#define TW_PROXY_SKIP_ReadSInt16 ~, 1
#define TW_PROXY_SKIP_ReadUInt16 ~, 1
#define TW_PROXY_SKIP_ReadSInt32 ~, 1
#define TW_PROXY_SKIP_ReadUInt32 ~, 1
#define TW_PROXY_SKIP_ReadFloat32 ~, 1
#define TW_PROXY_SKIP_ReadFloat64 ~, 1
#define TW_PROXY_SKIP_WriteUInt8 ~, 1
#define TW_PROXY_SKIP_WriteSInt16 ~, 1
#define TW_PROXY_SKIP_WriteUInt16 ~, 1
#define TW_PROXY_SKIP_WriteSInt32 ~, 1
#define TW_PROXY_SKIP_WriteUInt32 ~, 1
#define TW_PROXY_SKIP_WriteFloat32 ~, 1
#define TW_PROXY_SKIP_WriteFloat64 ~, 1
#endif
#define TW_PROXY_SECOND(a, b, ...) b
#define TW_PROXY_SECOND_OF(...) TW_PROXY_SECOND(__VA_ARGS__)
#define TW_PROXY_SKIPPED(name) TW_PROXY_SECOND_OF(TW_PROXY_SKIP_##name, 0, ~)
#define TW_PROXY_CAT_(a, b) a##b
#define TW_PROXY_CAT(a, b) TW_PROXY_CAT_(a, b)
#define TW_PROXY_WITH(...) __VA_OPT__(, ) __VA_ARGS__
#define TW_PROXY_1(result, name, parameters, arguments, failure)
#define TW_PROXY_0(result, name, parameters, arguments, failure)                                            \
  extern "C" __attribute__((visibility("default"))) result TW_##name parameters {                            \
    return Proxy<KindOf(#name), FindHostCall(#name)>::Run<result>([&]() -> result { return failure; }        \
                                                                  TW_PROXY_WITH arguments);                  \
  }
#define TW_PROXY(result, name, parameters, arguments, failure) \
  TW_PROXY_CAT(TW_PROXY_, TW_PROXY_SKIPPED(name))(result, name, parameters, arguments, failure)

extern "C" {
TW_HOST_API_DEFINED_FUNCTIONS(TW_PROXY)

// The resource's bytes come behind the size's data place; the caller gets a
// copy of its own on the heap, which TW_ReleaseResource frees.
__attribute__((visibility("default"))) void* TW_GetResource(TW_ResourceFileRef file, uint32_t type, int32_t id,
                                                            int32_t* size) {
  const HostCallChannel& channel = ForwardingChannel();
  std::lock_guard<std::recursive_mutex> lock(HostCallLock());
  unsigned char* record = channel.record ? channel.record() : nullptr;
  if (!record || !channel.send) return nullptr;
  std::int32_t asked = size ? *size : 0;
  SetHostCallFunction(record, static_cast<std::int32_t>(kHostApiGetResource));
  SetHostCallArg(record, 1, type_ResourceFile, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(file)));
  SetHostCallArg(record, 2, type_UInt32, &type);
  SetHostCallArg(record, 3, type_SInt32, &id);
  SetHostCallArg(record, 4, type_SInt32, &asked);
  SetHostCallArg(record, 5, type_End, std::uint64_t(0));
  HostCallPlaces places;
  std::int32_t result = 0;
  if (!SendHostCall(record, channel.send, &places, &result)) return nullptr;
  std::int32_t n = 0;
  CopyHostCallOutput(record, places, 4, &n, sizeof n);
  // A size the record cannot hold behind the size's place is no resource.
  const std::uint64_t from = std::uint64_t(places.offset[4]) + 8;
  if (n > 0 && from + std::uint64_t(n) > kHostCallRecordSize) n = 0;
  if (size) *size = n;
  if (n <= 0) return nullptr;
  void* copy = std::malloc(static_cast<std::size_t>(n));
  if (copy) std::memcpy(copy, record + from, static_cast<std::size_t>(n));
  return copy;
}

// Frees a copy TW_GetResource gave.
__attribute__((visibility("default"))) int32_t TW_ReleaseResource(void* data) {
  std::free(data);
  return 0;
}

// The host has no image files to offer: it answers -2 in the error code.
__attribute__((visibility("default"))) TW_ImageBuffer TW_LoadImageBuffer(TW_FileRef*, int32_t, int32_t* error) {
  if (error) *error = -2;
  return nullptr;
}

// The two control requests of the host's gradient and graph controls; the
// data requests are the renderer's own.
__attribute__((visibility("default"))) int32_t TW_GradientControlRequest(TW_Control, int32_t, int32_t, void*) {
  return 0;
}
__attribute__((visibility("default"))) int32_t TW_GraphControlRequest(TW_Control, int32_t, int32_t, void*) {
  return 0;
}
}  // extern "C"
