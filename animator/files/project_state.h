#pragma once
// The open project: its file, its edits since the last save, and the values
// the project file carries about itself ('vrsn', 'magc', 'pltf', 'sysb')
// together with the screen geometry of the machine that reads it.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/fourcc.h"
#include "base/fw_rect.h"

constexpr std::int16_t kProjectFileVersion = 4500;
// A version that older writers used as "current"; read without a warning.
constexpr std::int16_t kProjectVersionAny = 0x7FFF;
constexpr std::uint32_t kProjectNoIdentity = 0x80000000u;
constexpr Atlas::FourCC kPlatformWindows = Atlas::MakeFourCC("WINO");
constexpr std::uint32_t kProjectFileType = Atlas::MakeFourCC("AMSU");

struct ProjectState {
  bool open = false;
  Atlas::FS_Locator locator;  // its kind word is the file type
  std::int32_t changeCount = 0;
  std::uint32_t identity = kProjectNoIdentity;  // 'magc'
  // The version of the file being read (consulted by every reader) or
  // written; it stays at the last file read until the next write.
  std::int16_t version = kProjectFileVersion;
  Atlas::FourCC platform = kPlatformWindows;  // 'pltf'
  std::uint32_t stateBits = 0;                // 'sysb'
  bool ready = true;  // false while a read or merge and its follow-up run
  bool merging = false;  // the last read was a merge (its resolvers consult it)
  // Size of the screen with the menu bar and bounds of the main screen:
  // this machine's before a read, replaced by the window list's.
  std::int16_t screenWidth = 0;
  std::int16_t screenHeight = 0;
  FWRect desktop;
};

ProjectState& Project_State();

// Bit 0 of the state bits: the render range was adjusted to the animation.
constexpr std::uint32_t kStateRangeAdjusted = 1u;
// The first time the scene holds animation: a render range of the current
// frame only becomes all frames, once per project.
void Project_NoteFirstAnimation();

// Forgets the open project: not open, no identity, no file; the undo
// positions go back to 0.
void ResetProjectState();
// Marks the project open on the file.  Answers true.
bool SetProjectLocator(const Atlas::FS_Locator& locator);
