#pragma once
// Collect Files: every file the open project refers to (model files, morph
// targets, images and image sequences, sounds) copied into one folder,
// sorted into sub-folders by kind where asked, with a copy of the project,
// so that the project can move to another machine.
#include <cstdint>
#include <vector>

#include "animator/media/vid_file_locator.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"

// Kinds of file; each may go into a sub-folder of its own, named by an
// entry of string list 30001.
enum CollectSubFolder : std::int32_t {
  kCollectModels = 1,
  kCollectTextures = 2,
  kCollectReflections = 3,
  kCollectSounds = 4,
  kCollectShaders = 5,
  kCollectPlugIns = 6,
  kCollectLightFiles = 7,
};

struct FileCollectEntry {
  Atlas::FS_Locator locator;
  // 0 a plain file; 1 a plug-in and 2 a shader, whose resource file beside
  // it goes along.
  std::int32_t resourceFlags = 0;
  bool sequence = false;
  std::int32_t subFolder = kCollectModels;
};

class FileCollectList {
 public:
  // False, adding nothing, when an entry of an equal locator (components
  // compared without regard to case) and the same sub-folder is there.
  bool Add(const FileCollectEntry& entry);
  const std::vector<FileCollectEntry>& Entries() const { return entries_; }

 private:
  std::vector<FileCollectEntry> entries_;
};

struct CollectOptions {
  // Bit n set: the files of sub-folder code n go into their own sub-folder.
  std::uint32_t subFolders = 0;
  Atlas::FS_Locator destination;
};

// The project's leaf name; at least five characters ending in ".prj" (any
// case) without those four.
void CollectDefaultFolderName(const FWString& projectLeaf, FWString& out);
// The entry of string list 30001 naming a sub-folder code.
std::int16_t CollectSubFolderName(std::int32_t code);

// The files the open project refers to, in the order the command copies
// them.
void GatherProjectFiles(FileCollectList& list);
// Copies the files; false when the user cancelled or chose to stop after a
// failure.  Files copied so far stay.
bool CopyCollectedFiles(const FileCollectList& list, CollectOptions& options);
// A copy of the open project in the folder, written through the safe save;
// the open project's own file and change count stay as they are.
bool SaveCollectedProject(const Atlas::FS_Locator& destinationFolder);
// What the File menu's command does once the options and the folder are
// chosen: the folder made when missing (a file standing at its path goes
// only when the user says so), the files gathered and copied, then the
// project copy; false when anything ended the collection early.
bool CollectProjectFilesInto(CollectOptions& options);
