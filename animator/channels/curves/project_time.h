#pragma once
// The project's one time base: rate, start, end and current time, the output
// range and step, fields and direction; conversions between times and 1-based
// frame numbers, and the walk over the output frames.
#include <cstdint>

struct ProjectTime {
  double framesPerSecond = 30.0;
  double timeTolerance = 1.0 / 60.0;  // times closer than this match
  std::uint8_t reverse = 0;           // output and playback run last to first
  std::uint8_t timecodeFlag = 0;      // kept for the time-code display
  std::uint8_t fields = 0;            // every frame is two fields, 2k + 1 and 2k + 2
  std::int16_t timeMode = 3;          // 1 key, 2 current time, 3 and 4 current frame
  std::int16_t stepMode = 0;          // 1: output takes every frameStep-th frame
  std::int16_t timeDisplay = 1;       // kept for the time display
  std::int32_t currentFrame = 1;
  std::int32_t frameStep = 1;
  double endTime = 9.9666666666;
  std::int32_t rangeFirst = 1;
  double timecodeRate = 30.0;
  std::int32_t currentKeyNumber = 1;  // the key time mode 1 works at
  std::int32_t gridNumber = 1;        // kept for the time-line grid
  std::int32_t frameCount = 300;
  std::int16_t rangeMode = 1;  // output: 1 all frames, 2 rangeFirst..rangeLast, 3 the current frame
  double startTime = 0;        // time of frame 1
  double currentTime = 0;
  std::int32_t rangeLast = 300;
  std::int32_t frameNumberOffset = 0;  // added to 1-based frame numbers for display
  std::int32_t rendererMemory = 0;     // the renderer's memory setting ('memo'); it takes at least 460300
};

// The program's time record.
extern ProjectTime gProjectTime;

void Time_ResetDefaults();
std::int32_t Time_TimeToFrame(double t);       // the nearest frame
std::int32_t Time_FrameContaining(double t);   // the frame whose interval holds t
double Time_FrameToTime(std::int32_t frame);
double Time_SnapToFrame(double t);
std::int32_t Time_FrameCount();
double Time_FrameDuration();
std::int32_t Time_FrameIndex(std::int32_t frame);
// The frame of output sample a when `skip` frames are left out between samples.
std::int32_t Time_FrameOfSample(std::int32_t sample, std::int32_t skip);
// The frame and time the time mode edits at; another mode leaves both as they are.
void Time_ForMode(int mode, std::int32_t* frame, double* time);

// One output frame: the frame (or field) number and what goes with it.
struct OutputFrame {
  std::int32_t frame = 0;
  double time = 0;
  std::int32_t frameIndex = 0;
  double frameTime = 0;  // with fields, the time of the frame the field belongs to
};

// The frames an output covers.
struct OutputRange {
  OutputFrame frame;  // where the walk starts
  std::int32_t first = 0;
  std::int32_t last = 0;
  double duration = 0;  // of one frame
  std::int32_t count = 0;
};

bool Time_RendersFrames();
bool Time_IsOtherThanCurrent(std::int32_t frame);
bool Time_IsOutsideOutput(std::int32_t frame);
bool Time_OutputIsSingleFrame();
OutputFrame Time_OutputFrameInfo(std::int32_t frame);
OutputRange Time_CurrentOutputFrame();
OutputRange Time_OutputRange();
OutputRange Time_OutputBounds();  // Time_OutputRange without the count

// Walking the output frames: each moves `frame.frame` and refreshes the rest.
void Time_FirstOutputFrame(OutputFrame& frame);
void Time_LastOutputFrame(OutputFrame& frame);
void Time_NextOutputFrame(OutputFrame& frame);
void Time_PrevOutputFrame(OutputFrame& frame);
void Time_JumpOutputFrames(OutputFrame& frame, std::int32_t k);
void Time_JumpOutputFramesBack(OutputFrame& frame, std::int32_t k);
void Time_SnapToStep(OutputFrame& frame);
void Time_AdvanceOutputFrame(OutputFrame& frame);
void Time_ReportOutputFrame(OutputFrame& frame);
void Time_StepFrameNumber(OutputFrame& frame);
// One step in a direction (> 0 forward, < 0 back), wrapping past low..high.
void Time_StepWithin(OutputFrame& frame, int direction, std::int32_t low, std::int32_t high);
void Time_JumpWithin(OutputFrame& frame, int direction, std::int32_t low, std::int32_t high, std::int32_t k);
