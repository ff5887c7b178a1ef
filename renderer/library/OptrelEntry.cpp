// The renderer library's entry points are the renderer's own (CameraMain,
// CommandCameraHost, InitCameraHost, FinishCameraHost, SetHostCallbacks,
// SetHostPreviewImage, SetBridgeWaitHook);
// this unit only anchors them in the shared object.
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/host_api/CommandCameraHost.h"
#include "renderer/Source/host_api/HostServices.h"
#include "renderer/bridge/HostRecord.h"

[[maybe_unused]] static const void* const kOptrelEntries[] = {
    reinterpret_cast<const void*>(&CameraMain), reinterpret_cast<const void*>(&CommandCameraHost),
    reinterpret_cast<const void*>(&InitCameraHost),
    reinterpret_cast<const void*>(&FinishCameraHost), reinterpret_cast<const void*>(&SetHostCallbacks),
    reinterpret_cast<const void*>(&SetHostPreviewImage), reinterpret_cast<const void*>(&SetBridgeWaitHook)};
