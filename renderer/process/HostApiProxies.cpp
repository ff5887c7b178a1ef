// The host API as this process exports it to the plug-ins it loads: every
// function of the host's table forwards its call to the host ('CAPI' on the
// link's shared block), and the setters of callbacks and extra data and the
// getters of them answer at once without reaching the host.  The file
// streams, TW_GetResource and TW_LoadImageBuffer are not exported yet; the
// home path is the renderer's own to set.  The exported names are listed in
// shader_exports.list.
#include <string_view>

#include "renderer/Source/PluginConnection.h"
#include "renderer/process/HostApiForwarding.h"
#include "renderer/process/HostLink.h"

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

bool SendOnLink(unsigned char*, std::int32_t* result) {
  if (!SendBridgeCommand(kCmdHostApi, 0)) return false;
  *result = GetBridgeArgument();
  return true;
}

// The record of the link's shared block carries every call; the plug-ins'
// home path is the host's to keep.
[[maybe_unused]] const bool kChannelSet = [] {
  ForwardingChannel() = HostCallChannel{GetBridgeCommandRecord, SendOnLink};
  SetPluginHomeSetter([](const char* path) { ForwardHostCall<FindHostCall("SetHomePath"), void>([] {}, path); });
  return true;
}();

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
#define TW_PROXY_SKIP_OpenFileStream ~, 1
#define TW_PROXY_SKIP_CloseStream ~, 1
#define TW_PROXY_SKIP_SetStreamPosition ~, 1
#define TW_PROXY_SKIP_GetStreamPosition ~, 1
#define TW_PROXY_SKIP_GetStreamSize ~, 1
#define TW_PROXY_SKIP_ReadStream ~, 1
#define TW_PROXY_SKIP_WriteStream ~, 1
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

// The two control requests of the host's gradient and graph controls; the
// data requests are the renderer's own.
__attribute__((visibility("default"))) int32_t TW_GradientControlRequest(TW_Control, int32_t, int32_t, void*) {
  return 0;
}
__attribute__((visibility("default"))) int32_t TW_GraphControlRequest(TW_Control, int32_t, int32_t, void*) {
  return 0;
}
}  // extern "C"
