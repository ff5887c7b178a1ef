#pragma once
// The render driver: turns a request to render into a finished control file
// (a local render or a view preview) or a published farm job.  It takes the
// camera's output settings, adjusts them for the request, waits for a
// running radiosity import, builds the four render passes, the file-name
// table, the record pool and the frame index, sets the job's timing and
// hands over to the control-file writer.  Starting the renderer front end is
// the caller's business once the driver reports success.
#include <cstdint>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"

struct Element;
struct ImageOutputSpec;

// What a view preview asks for: its kind (1 to 6), the view (1 to 3 a
// window view, 4 the camera window) and an optional rectangle.
struct PreviewRequest {
  std::int32_t kind = 0;
  std::int32_t view = 4;
  bool hasRect = false;
  FWRect rect;
};

// The control file the renderer front end looks for: "Radeda.ccn" in the
// user's renderer folder.
Atlas::FS_Locator RendererControlFile();

// The render command: a local render (kind 0) into `controlFile`, or a farm
// job (kind 1) named by the output settings' job name.  True when the file or
// the job was written; a failure has been shown to the user, except the
// user's own cancel and a stop at the radiosity question.  `inputFiles`, when
// given, receives the files the job reads.
bool RenderToRenderer(Element* camera, const Atlas::FS_Locator& controlFile, std::int32_t renderKind,
                      const FWString& jobName = FWStr<1>(), std::vector<Atlas::FS_Locator>* inputFiles = nullptr);
// The preview command: a view preview into `controlFile`.
bool RenderPreview(Element* camera, const Atlas::FS_Locator& controlFile, const PreviewRequest& preview);

// The adjustments of the output settings, by render kind (0 local, 1 farm, 4
// preview): a movie sent to the farm becomes frames stitched later (kind
// 1000); PICT, PNG and Targa sequences render without multi-pass blur; a
// preview renders plain images.
void AdjustOutputKind(ImageOutputSpec& spec, std::int32_t renderKind);
// The size: the size reduction and the region's shifts for renders, the
// view's or camera frame's size for previews.
void AdjustRenderSize(ImageOutputSpec& spec, std::int32_t renderKind, const PreviewRequest& preview);

// Around a local job: whether the control file in the job folder may be
// replaced (asked when one is there, question 9 of list 25103), the job's
// input files copied into another renderer's folder (false, after the
// alert, when one cannot be), and the renderer started (LaunchApplication;
// its failure raises IPC_Exception).
bool ConfirmControlFileReplace(const Atlas::FS_Locator& jobFolder);
bool CopyJobFiles(const std::vector<Atlas::FS_Locator>& files, const Atlas::FS_Locator& folder);
void StartRenderer(const Atlas::FS_Locator& program);
