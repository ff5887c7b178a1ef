#pragma once
// The render farm's job record in memory: the animation program's hand-off
// writes it into each job folder and the render manager reads it back
// (both ends are big-endian on disk; the layout is at the writer,
// animator/handoff/farm_job_files.h).  Only the record is shared: the writer
// and the reader stay with their programs.
#include <array>
#include <cstdint>
#include <string>

#include "base/files/fs_locator.h"
#include "base/fourcc.h"

// File kinds of the farm's files: control files ("ccn") and job records ("rtm").
constexpr Atlas::FourCC kFileTypeControl = Atlas::MakeFourCC("TWDC");
constexpr Atlas::FourCC kFileTypeJobRecord = Atlas::MakeFourCC("RENT");

struct Jf_JobRecord {
  std::string name;
  std::int32_t count = 0;  // frames of a frame-range job, strips of a strip job
  float frameDuration = 0;
  Atlas::FS_Locator output;  // its kind word is the output's file type
  bool isMovie = false;      // the stitch flag: the manager builds the output from frames
  bool isStrips = false;     // the sub-frame flag: one frame in horizontal strips to be joined
  std::array<std::uint32_t, 10> compressor{};  // movie settings ('MooV' with isMovie only)
};
