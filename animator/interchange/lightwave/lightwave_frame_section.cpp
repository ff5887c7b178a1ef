/*
 * Reads two scene sections through keyword callbacks handed to RunSection. Frame settings are
 * gathered in a LightWaveFrameRange and applied to gProjectTime only after the section has been
 * read; of the view settings, just the safe-area and field-chart switches have an effect. A
 * callback returns true once it has read the value of a keyword it knows, and false for other
 * keywords.
 */
#include "animator/interchange/lightwave/lightwave_frame_section.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "animator/channels/curves/project_time.h"
#include "animator/interchange/lightwave/lightwave_import_exception.h"
#include "animator/interchange/lightwave/lightwave_scene_reader.h"
#include "animator/scene/project_time_ops.h"
#include "base/field_chart.h"

void LightWaveApplyFrameRange(LightWaveFrameRange range, ProjectTime& time) {
  if (range.last < range.first) std::swap(range.first, range.last);
  // A NaN or infinite rate fails the test, so neither can come from the scene into the divisions
  // below.
  const double r = std::isfinite(range.framesPerSecond) && range.framesPerSecond > 0 ? range.framesPerSecond
                                                                                     : time.framesPerSecond;
  // Widened to 64 bits because the span between two 32-bit frames can overflow. After the swap n
  // is at least 1: frames 10 to 20 give 11 and are numbered 1 to 11.
  const std::int64_t n64 = std::int64_t(range.last) - range.first + 1;
  const std::int32_t n = std::int32_t(std::min<std::int64_t>(n64, 0x3fffffff));
  time.startTime = 0;
  // The scene's range is what renders, not every frame of the project.
  time.rangeMode = 2;
  time.rangeFirst = 1;
  time.rangeLast = n;
  time.endTime = range.last / r;
  time.framesPerSecond = r;
  // Frames 0 to 60 at 30 per second give n = 61; a 50-frame project without fields grows to 61 and
  // ends at 60 / 30 = 2 seconds.
  if (time.frameCount < n) {
    time.frameCount = time.fields ? std::int32_t(std::min<std::int64_t>(2 * std::int64_t(n), 0x3fffffff)) : n;
    time.endTime = (time.frameCount - 1) / r + time.startTime;
  }
  // Half a frame, so 0.02 seconds at 25 frames per second.
  time.timeTolerance = 1 / (2 * r);
  if (range.step > 1) {
    time.stepMode = 1;
    time.frameStep = range.step;
  }
  Time_RestoreFrameRatePreset(Time_PresetForRate(r, time.fields != 0));
}

void LightWaveReadFrameSection(LightWaveSceneReader& r) {
  LightWaveFrameRange range;
  // Preset so that a section without FramesPerSecond keeps the project's rate.
  range.framesPerSecond = gProjectTime.framesPerSecond;
  bool read = false;
  r.RunSection(kLWFrameSection, [&](const std::string& k) {
    if (k == "FirstFrame") return range.first = r.Integer(), read = true;
    if (k == "LastFrame") return range.last = r.Integer(), read = true;
    if (k == "FrameStep") return range.step = r.Integer(), read = true;
    if (k == "FramesPerSecond") return range.framesPerSecond = r.Number(), read = true;
    for (const char* dropped : {"PreviewFirstFrame", "PreviewLastFrame", "PreviewFrameStep", "RenderRangeType"})
      if (k == dropped) return r.Integer(), true;
    return false;
  });
  // A scene without frame settings leaves the project's timing alone.
  if (!read) return;
  LightWaveApplyFrameRange(range, gProjectTime);
  Time_ClampCurrent();
}

void LightWaveReadViewSection(LightWaveSceneReader& r) {
  // The chart goes off unless the scene shows one of its parts.
  std::int64_t shown = 0;
  r.RunSection(kLWViewSection, [&](const std::string& k) {
    if (k == "ShowSafeAreas" || k == "ShowFieldChart") {
      const std::int32_t v = r.Integer();
      shown += v;
      const std::uint32_t on = v != 0;
      if (k == "ShowFieldChart") {
        FieldChart_SetOption(kFieldChartGrid, on);
      } else {
        FieldChart_SetOption(kFieldChartInnerSafe, on);
        FieldChart_SetOption(kFieldChartOuterSafe, on);
      }
      return true;
    }
    for (const char* integer : {"ViewMode", "LayoutGrid", "ShowBGImage", "ShowMotionPath", "ShowFogRadius",
                                "ShowRedraw"})
      if (k == integer) return r.Integer(), true;
    if (k == "ViewAimPoint" || k == "ViewDirection") {
      double v[3];
      r.Vector(v);
      return true;
    }
    if (k == "ViewZoomFactor" || k == "GridSize") return r.Number(), true;
    return false;
  });
  // The option is an off switch: with both keywords absent or 0 the sum stays 0 and sets it.
  FieldChart_SetOption(kFieldChartOff, shown <= 0);
}
