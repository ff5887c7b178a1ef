#pragma once
// One render in this process through the renderer library, and the progress
// callback that keeps the window alive while it runs.
#include <cstdint>
#include <string>

#include "base/files/fs_locator.h"

struct Rs_CameraBlock;

namespace Radeda {

class Cam_InterfaceRecView;

// The render's outcome for the program's exit status.
enum class RenderOutcome { kDone, kAborted, kFailed };

// Renders the control file; `errorText` is empty unless the render failed
// (an error the user is shown, after which the program ends).  The outcome
// goes into the slave block when there is one.
RenderOutcome RunRender(const Atlas::FS_Locator& controlFile, Rs_CameraBlock* block, std::string& errorText);

// What the progress callback works with: the slave block (null when none),
// the statistics view (null before it exists) and the pause flag.
void SetProgressBlock(Rs_CameraBlock* block);
void SetStatisticsView(Cam_InterfaceRecView* view);
Cam_InterfaceRecView* StatisticsView();
void SetPaused(bool paused);
bool IsPaused();
// A quit asked from outside the loop (a signal): seen by the progress
// callback and by the application's watch.
void RequestQuitFromSignal();
bool QuitSignalled();

// Between waits on the renderer process: takes one pending event of the
// window, and takes a quit or the slave's abort into the record's abort request.
void TakeWindowEvent();
void TakeAbortRequests();

// The callbacks the renderer calls through (registered before each render).
void RenderProgressCallback();
std::int32_t RenderTextCallback(const char* text);

// In-process rendering caps the memory at 2000 MB; the limit in bytes.
std::int64_t MemoryLimitBytes(std::int32_t limitMB, bool is64);

}  // namespace Radeda
