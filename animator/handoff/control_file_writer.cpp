#include "animator/handoff/control_file_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "animator/channels/curves/project_time.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/handoff/camera_render_services.h"
#include "animator/handoff/control_commands.h"
#include "animator/handoff/control_header.h"
#include "animator/handoff/farm_job_files.h"
#include "animator/handoff/file_table_builder.h"
#include "animator/handoff/frame_values.h"
#include "animator/handoff/group_records.h"
#include "animator/handoff/handoff_job.h"
#include "animator/handoff/output_queries.h"
#include "animator/handoff/record_pool.h"
#include "animator/handoff/scene_tests.h"
#include "animator/handoff/sub_frame_times.h"
#include "animator/handoff/temporary_names.h"
#include "animator/media/vid_compressor_qtv.h"
#include "animator/shell/output_kinds.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"

namespace {

bool Fields() { return gProjectTime.fields != 0; }
bool Preview() { return HandOffJob().renderKind == kRenderViewPreview; }

// The frames of the job: the render range, or the current frame (both fields
// with fields) for a view preview.
OutputRange JobRange() { return Preview() ? Time_CurrentOutputFrame() : Time_OutputRange(); }

std::int32_t FrameStepWord() {
  const std::int32_t step = gProjectTime.stepMode == 1 && gProjectTime.frameStep > 0 ? gProjectTime.frameStep : 1;
  return gProjectTime.reverse ? -step : step;
}

double JobFrameDuration(const ControlJob& job) {
  double d = Time_FrameDuration();
  if (MultiPassBlurOn(job.settings)) d /= job.settings.blurSubFrames;
  return d;
}

// The sub-frame times of a multi-pass blurred frame, spread over the shutter
// as the project's time sampling spreads them.
std::vector<double> SubFrameTimes(const ControlJob& job, double time) {
  if (!MultiPassBlurOn(job.settings)) return {};
  return SubFrameSampleTimes(time, job.settings.shutter * Time_FrameDuration(), job.settings.blurSubFrames);
}

// The blur time of a frame: the frame before it; the first frame looks at
// the next one and extrapolates (the sample counter wrapped).
void SetFrameBlurSample(const OutputFrame& frame) {
  if (frame.frame > 1) SetBlurSample(Time_FrameToTime(frame.frame - 1), false);
  else SetBlurSample(Time_FrameToTime(frame.frame + 1), true);
}

void ProgressTo(std::int32_t value) {
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->User_SetProgress(value);
}

// Each control file starts from the scene's own state.
void PrepareForFile(ControlJob& job) {
  PrepareGroupsForJob(job.elements);
  PrepareLightsForJob(job.elements);
  if (job.camera) UpdateRotoscopeFrameCounts(job.camera);
}

std::int32_t ImageCount(const ControlJob& job, std::int32_t frames, std::int32_t eye) {
  std::int64_t count = frames;
  if (eye == kEyeBoth) count *= 2;
  if (job.settings.layoutMode == 2) count *= std::int64_t(job.settings.objectColumns) * job.settings.objectRows;
  if (job.settings.formatCode == kOutputSixViews) count *= 6;
  return std::int32_t(std::clamp<std::int64_t>(count, 0, INT32_MAX));
}

void WriteInit(Atlas::Strm_Stream& stream, ControlJob& job, const OutputFrame& first, std::int32_t imageCount) {
  const double d = JobFrameDuration(job);
  WriteControlInit(stream, first.frameIndex, imageCount, FrameStepWord(), Fields() ? d / 2 : d, job.tempFolder,
                   job.passes.main.locators[kPassOutput], gProjectTime.rendererMemory);
}

// The first frame of a job: earlier images forgotten, the scene at its time
// (which also decides the frame's glow).
void StartJob(ControlJob& job, const OutputFrame& first) {
  ClearPrePassState();
  EvaluateFrame(job.passes, first.time);
}

// Shadow and cube maps the whole job shares.
void WriteJobPrePass(Atlas::Strm_Stream& stream, ControlJob& job, const FrameRequest& first) {
  RenderPasses& passes = job.passes;
  if (passes.main.shadowMapValue > 0) WriteShadowMaps(stream, passes, first, true);
  if (passes.main.cubeMapValue > 0) {
    WriteShadowMaps(stream, passes, first, false);
    WriteCubeMaps(stream, passes, first, true);
    DeleteShadowMaps(stream, false);
  }
}

void WriteJobPostPass(Atlas::Strm_Stream& stream) {
  DeleteCubeMaps(stream, true);
  DeleteShadowMaps(stream, true);
}

FrameRequest RequestFor(const ControlJob& job, const OutputFrame& f, std::int32_t eye, bool first) {
  FrameRequest request;
  request.camera = job.camera;
  request.eye = eye;
  request.frameNumber = f.frameIndex;
  request.frameIndex = f.frameIndex;
  request.time = f.time;
  request.duration = JobFrameDuration(job);
  request.first = first;
  request.subFrameTimes = SubFrameTimes(job, f.time);
  return request;
}

// The passes of one frame for the eye (both eyes in turn for eye 3).
void WriteFrame(Atlas::Strm_Stream& stream, ControlJob& job, const OutputFrame& f, std::int32_t eye, bool first) {
  SetFrameBlurSample(f);
  const bool blurred = MultiPassBlurOn(job.passes.main.spec);
  for (std::int32_t e : eye == kEyeBoth ? std::vector<std::int32_t>{kEyeLeft, kEyeRight} : std::vector{eye}) {
    const FrameRequest request = RequestFor(job, f, e, first);
    const bool failed = blurred ? WriteBlurredFramePasses(stream, job.passes, request)
                                : WriteFramePasses(stream, job.passes, request);
    if (failed) std::rethrow_exception(LastFrameError());
  }
}

// Image sequences number each frame's file from the name the job started with.
void NameSequenceFrame(ControlJob& job, FWStr<255>& base, std::int32_t frameCount, const OutputFrame& f) {
  if (!IsImageSequence(job.settings.formatCode)) return;
  RenderPass& main = job.passes.main;
  if (base.IsEmpty() && !main.locators[kPassOutput].IsEmpty()) base = main.locators[kPassOutput].Leaf();
  SetFrameOutputName(main, base, frameCount, f.frameIndex + gProjectTime.frameNumberOffset);
}

// The jobs of the camera's stereo mode, by eye: mono; one eye; both eyes
// in turn (mode 3, and modes 4 and 5 with fields); both eyes in every frame
// (modes 4 and 5); none for a mode above 5.
std::vector<std::int32_t> EyeJobs(const ControlJob& job) {
  CameraRenderServices* cameras = CameraRender::Get();
  const bool stereo = job.camera && cameras && cameras->CameraStereoOn(job.camera);
  const std::int32_t mode = stereo ? cameras->CameraStereoOutput(job.camera) : 0;
  switch (mode) {
    case 0: return {kEyeMono};
    case 1:
    case 2: return {mode};
    case 3: return {kEyeLeft, kEyeRight};
    case 4:
    case 5: return Fields() ? std::vector<std::int32_t>{kEyeLeft, kEyeRight} : std::vector<std::int32_t>{kEyeBoth};
    default: return {};
  }
}

// Runs `write` for each job, with the output named for its eye.
void ForEachEyeJob(ControlJob& job, const std::function<void(std::int32_t eye)>& write) {
  for (std::int32_t eye : EyeJobs(job)) {
    SetEyeOutputName(job.passes.main, job.baseName, eye);
    write(eye);
  }
}

// Each farm file is a complete control file of its own.
void StartFarmFile(ControlJob& job) {
  PrepareForFile(job);
  ControlFileNames().FileTableReset();
  ControlFileNames().FileTableAdd(job.projectFile, kUsageProject);
  if (RecordPool* pool = CurrentRecordPool()) pool->Reset();
  FrameIndex_Clear();
}

void FinishFarmFile(Atlas::Strm_FileStream& stream) {
  WriteJobPostPass(stream);
  WriteControlQuit(stream);
  FinishControlFile(stream);
  // A write failure must fail the job, not be lost when the stream closes.
  stream.Flush();
}

Jf_OutputTarget TargetOf(const ControlJob& job) {
  Jf_OutputTarget target;
  target.locator = job.passes.main.locators[kPassOutput];
  if (job.settings.formatCode == kOutputFarmMovie) {
    target.SetCompressorWords(VideoImage::ControlOrderWords(SpecCompressor(job.settings)));
    target.locator.SetKind(Atlas::MakeFourCC("MooV"));
  }
  return target;
}

// The files of one eye's frames; a second eye's files are numbered after
// the first's, so that they never take their place.
void WriteFarmFrameFiles(ControlJob& job, Jf_JobSubmission& submission, std::int32_t eye, std::int32_t numberOffset) {
  const OutputRange range = JobRange();
  OutputFrame f = range.frame;
  FWStr<255> sequenceBase;
  const std::int32_t perFile = Fields() ? 2 : 1;
  for (std::int32_t i = 0; i < range.count; i += perFile) {
    ProgressTo(i);
    PollUserCancel();
    Atlas::Strm_FileStream stream(submission.ControlFileLocator(f.frameIndex + 1 + numberOffset), Atlas::kStrmWrite);
    StartFarmFile(job);
    WriteControlHeader(job.settings, stream);
    const FrameRequest first = RequestFor(job, f, eye, true);
    StartJob(job, f);
    if (!Time_OutputIsSingleFrame()) NameSequenceFrame(job, sequenceBase, range.count, f);
    WriteInit(stream, job, f, eye == kEyeBoth || Fields() ? 2 : 1);
    WriteJobPrePass(stream, job, first);
    FrameIndex_BeginFrame(stream);
    for (std::int32_t field = 0; field < perFile && i + field < range.count; ++field) {
      if (field > 0) Time_NextOutputFrame(f);
      WriteFrame(stream, job, f, eye, field == 0);
    }
    FrameIndex_EndFrame(stream);
    FinishFarmFile(stream);
    Time_NextOutputFrame(f);
  }
}

}  // namespace

bool IsImageSequence(std::int32_t formatCode) {
  return formatCode == kOutputPict || formatCode == kOutputSixViews || formatCode == kOutputPng ||
         formatCode == kOutputTarga;
}

void SetEyeOutputName(RenderPass& pass, const FWString& baseName, std::int32_t eye) {
  if (eye != kEyeLeft && eye != kEyeRight) return;
  FWStr<255> part;
  part.SetFromStringList(kHandOffNames, eye == kEyeLeft ? kNameLeftEye : kNameRightEye);
  std::string name(baseName.Data(), baseName.Length());
  std::string extension;
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) {
    extension = name.substr(dot + 1);
    name.resize(dot);
  }
  std::size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  if (digits < name.size() && digits > 0 && name[digits - 1] == '_') --digits;
  std::string result = name.substr(0, digits) + std::string(part.Data(), part.Length()) + name.substr(digits);
  if (!extension.empty()) result += "." + extension;
  Atlas::FS_Locator& output = pass.locators[kPassOutput];
  const std::uint32_t kind = output.Kind();
  output.RemoveLeaf();
  output.Append(result.c_str());
  output.SetKind(kind);
}

void SetFrameOutputName(RenderPass& pass, const FWString& baseName, std::int32_t frameCount,
                        std::int32_t frameValue) {
  int width = 1;
  for (std::int64_t n = frameCount; n >= 10; n /= 10) ++width;
  width = std::clamp(width, 4, 10);
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*lld", int(width), static_cast<long long>(frameValue) + 1);
  FWStr<255> stem(baseName);
  ReplaceExtension(stem, 0);
  FWStr<255> name;
  name.SetFromStringList(kHandOffNames, kNameNumberedFrame);
  name.SubstituteParam(stem, 0);
  name.SubstituteParam(FWStr<31>(digits), 1);
  const std::uint32_t type = FileTypeForFormat(pass.spec.formatCode);
  ReplaceExtension(name, type);
  Atlas::FS_Locator& output = pass.locators[kPassOutput];
  output.RemoveLeaf();
  output.Append(name);
  output.SetKind(type);
}

void WriteControlJob(Atlas::Strm_Stream& stream, ControlJob& job, std::int32_t eye) {
  const OutputRange range = JobRange();
  const bool single = Preview() ? !Fields() : Time_OutputIsSingleFrame();
  OutputFrame f = range.frame;
  StartJob(job, f);
  WriteInit(stream, job, f, ImageCount(job, range.count, eye));
  WriteJobPrePass(stream, job, RequestFor(job, f, eye, true));
  FWStr<255> sequenceBase;
  for (std::int32_t i = 0; i < range.count; ++i) {
    ProgressTo(i);
    FrameIndex_BeginFrame(stream);
    if (!single) NameSequenceFrame(job, sequenceBase, range.count, f);
    WriteFrame(stream, job, f, eye, i == 0);
    FrameIndex_EndFrame(stream);
    PollUserCancel();
    if (i + 1 < range.count) Time_NextOutputFrame(f);
  }
  WriteJobPostPass(stream);
}

void WriteControlFile(ControlJob& job, const Atlas::FS_Locator& file) {
  Atlas::FS_Locator target = file;
  target.SetKind(kFileTypeControl);
  // Beside its name until complete: the front end never meets half a job,
  // and a failed or cancelled write leaves an earlier file as it was.
  std::unique_ptr<Atlas::FS_SafeSave> opened;
  try {
    opened = std::make_unique<Atlas::FS_SafeSave>(target, Atlas::kStrmWrite, 0, Atlas::FS_NewFilePlacement::kBeside);
  } catch (const Atlas::FS_Exception&) {
    throw Atlas::FS_FileNotOpenX();  // the user hears which folder refused it
  }
  Atlas::FS_SafeSave& save = *opened;
  Atlas::Strm_FileStream& stream = save.Stream();
  PrepareForFile(job);
  WriteControlHeader(job.settings, stream);
  // Both eyes' jobs share the record pool; a failed first eye ends the write.
  ForEachEyeJob(job, [&](std::int32_t eye) { WriteControlJob(stream, job, eye); });
  WriteControlQuit(stream);
  FinishControlFile(stream);
  save.Commit();
}

Atlas::FS_Locator WriteFarmFrameJobs(ControlJob& job) {
  const OutputRange range = JobRange();
  const std::int32_t files = Fields() ? (range.count + 1) / 2 : range.count;
  const std::int32_t eyePasses = std::int32_t(EyeJobs(job).size());
  Jf_JobSubmission submission(job.jobName, float(Time_FrameDuration()), TargetOf(job));
  const std::int16_t kind = job.settings.formatCode;
  const bool toTWDI = !(kind == kOutputPict || kind == kOutputSixViews || kind == kOutputEffect2 ||
                        kind == kOutputPng || kind == kOutputTarga);
  submission.WriteRecord(files * eyePasses, toTWDI);
  std::int32_t offset = 0;
  ForEachEyeJob(job, [&](std::int32_t eye) {
    WriteFarmFrameFiles(job, submission, eye, offset);
    offset += range.last + 1;
  });
  submission.Commit();
  return submission.Published();
}

Atlas::FS_Locator WriteFarmStripJobs(ControlJob& job) {
  const OutputRange range = JobRange();
  FWRect image(0, 0, job.settings.width, job.settings.height);
  FWRect region;
  OutputRegionRect(job.settings, image, &region);
  // Every strip holds at least one row: a count from a damaged project never
  // makes empty strips.
  const std::int32_t strips = std::clamp(job.settings.stripCount, 1, std::max(1, region.Height()));
  Jf_JobSubmission submission(job.jobName, float(Time_FrameDuration()), TargetOf(job));
  submission.WriteStripRecord(strips);
  ForEachEyeJob(job, [&](std::int32_t eye) {
    for (std::int32_t s = 0; s < strips; ++s) {
      ProgressTo(s);
      PollUserCancel();
      FWRect strip;
      StripBounds(job.settings, region, &strip, strips, s);
      const std::int32_t shiftX = std::int32_t(std::floor((image.left + image.right) / 2.0 - (strip.left + strip.right) / 2.0));
      const std::int32_t shiftY = std::int32_t(std::floor((image.top + image.bottom) / 2.0 - (strip.top + strip.bottom) / 2.0));
      for (ImageOutputSpec* spec : {&job.settings, &job.passes.main.spec, &job.passes.mirror.spec}) {
        spec->shiftX = shiftX;
        spec->shiftY = shiftY;
      }
      SetPassSizeOverride(&job.passes.main, strip.Width(), strip.Height());
      SetPassSizeOverride(&job.passes.mirror, strip.Width(), strip.Height());
      OutputFrame f = range.frame;
      Atlas::Strm_FileStream stream(submission.ControlFileLocator(s + (eye == kEyeRight ? strips : 0)),
                                    Atlas::kStrmWrite);
      StartFarmFile(job);
      WriteControlHeader(job.settings, stream);
      StartJob(job, f);
      WriteInit(stream, job, f, eye == kEyeBoth || Fields() ? 2 : 1);
      WriteJobPrePass(stream, job, RequestFor(job, f, eye, true));
      FrameIndex_BeginFrame(stream);
      for (std::int32_t field = 0; field < (Fields() ? 2 : 1); ++field) {
        if (field > 0) Time_NextOutputFrame(f);
        WriteFrame(stream, job, f, eye, field == 0);
      }
      FrameIndex_EndFrame(stream);
      FinishFarmFile(stream);
    }
  });
  submission.Commit();
  return submission.Published();
}
