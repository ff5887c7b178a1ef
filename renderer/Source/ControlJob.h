#pragma once
// The state of the render job that the control-file loop runs: the job-wide
// settings of the header and the per-job state of the command records.
#include <cstdint>

#include "renderer/Source/EffectOutput.h"

struct UFFileRec;

struct ControlHeaderSettings {
  std::uint32_t version;
  std::uint32_t flags;
  std::uint32_t sectionALength, sectionAOffset;
  std::uint32_t tableLength, tableOffset;
  std::uint32_t sectionCLength, sectionCOffset;
  std::uint32_t frameDataLength, frameDataOffset;
  std::uint32_t commandOffset;
  std::uint32_t creator;
  // From the flags word.
  bool quickTimeMovie;      // bit 29
  bool pictFiles;           // bit 28 without bit 29
  bool compressorGiven;     // bit 27
  bool hostTextures;        // bit 26
  bool pngFiles;            // bit 18 without bit 29
  bool tgaFiles;            // bit 17 without bit 29
  std::uint32_t compressor[10];
  std::int32_t cacheKey;
};

// Effect output as the job uses it (the settings block itself goes to the component).
struct EffectJobSettings {
  bool active;
  std::int32_t width, height;
  std::uint32_t formatCode;
  std::int32_t programSource, previewSource, auxSource;
  bool overlay;
  bool noEffectPath;
  bool programOverlay;
};

struct ControlJobState {
  ControlHeaderSettings header;
  EffectJobSettings effect;
  // 'INIT'
  std::int32_t firstFrame, frameCount, sequence1, sequence2, frameStep;
  double frameDuration;
  std::int32_t frameIndex;
  UFFileRec* tempFolder;
  UFFileRec* outputFile;
  UFFileRec* fieldFile;
  // The job's copy of the file-name table.
  unsigned char* fileTable;
  // Per record.  The frame-data block; the buffer cache may release it (and
  // clear the pointer) whenever memory runs short, so a reader working on the
  // block takes the pointer out while it works.
  unsigned char* frameData;
  bool temporaryOutput;
  bool display;
  bool glowSourceFrame;  // a 'GTMP' record
  std::int32_t glowSource;
  std::int32_t objectCount;
  std::int64_t startTime;     // seconds since the epoch
  std::uint32_t startTicks;   // the same moment on the monotonic tick clock (1/60 s)
};

extern ControlJobState gJob;
// The control file of the running job (its stream is the control stream).
extern UFFileRec* gControlFile;

// The sequence defaults: first frame 1, no frames, step 1, nothing open.
void ResetControlJob();

// Skips n bytes of the control stream; a count that is negative or that the
// rest of the file cannot hold is a damaged control file ('CTRL' 55).
void SkipControlBytes(std::int64_t n);
