#pragma once
// Where image-based-lighting presets live (one folder per preset, with its
// ".ibl", icon and usually its images), the commands that open a preset
// file or show a preset folder, the question for a new preset's folder, the
// scan for a folder's preset and the search for the images a moved preset
// names.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/media/vid_file_locator.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_locator.h"

class CFileIBL;
struct IBLMapEntry;

// Preset files larger than this are never read: a preset's text is a few
// kilobytes, and a scan must not stall on whatever else carries the name.
inline constexpr std::uint64_t kIBLPresetFileLimit = 1u << 20;

// The program folder's "TW Presets/Environment", its "Textures" and its
// "TW IBL Presets" (the last made with its parents when `create`).
void PresetEnvironmentFolder(Atlas::FS_Locator& out);
void PresetTexturesFolder(Atlas::FS_Locator& out);
void StandardIBLPresetFolder(Atlas::FS_Locator& out, bool create);
// The folders a preset's shader maps are taken from: the registered shader
// folder, then "TW Shaders" beside the installed programs.
std::vector<Atlas::FS_Locator> PresetShaderFolders();

// The folder with one more component: its own name and the extension
// ("." put in between when missing; null adds nothing).
void FolderFileWithExtension(Atlas::FS_Locator& out, const Atlas::FS_Locator& folder, const char* extension);
// The last component of the file's locator; empty for none.
std::string ImageFileLeafName(const VideoImage::Vid_FileLocator& file);
// A regular file of at most kIBLPresetFileLimit bytes.
bool IsReadablePresetFile(const Atlas::FS_Locator& file);

// The files of one folder whose extension equals the wanted one ignoring
// case, in the order the folder lists them.
class CDirScan : public Atlas::FS_FileAction {
 public:
  explicit CDirScan(std::string extension) : extension_(std::move(extension)) {}
  void Visit(const Atlas::FS_Locator& file) override { VisitFile(file); }
  void VisitFile(const Atlas::FS_Locator& file);
  const std::vector<Atlas::FS_Locator>& Found() const { return found_; }

 private:
  std::vector<Atlas::FS_Locator> found_;
  std::string extension_;
};

// The folder's first ".ibl" whose "Header" reads, read without questions
// (twenty problems reject a file); null when none.  Files over the limit
// and entries that are not regular files are passed over unopened.
std::unique_ptr<CFileIBL> FindFirstPreset(const Atlas::FS_Locator& folder);

// Looks for the named file in the folder; when it is a regular file the
// locator names it, and the answer is whether it is a classic shader
// plug-in (shader) or an image an engine reads.
bool FindPresetImageIn(const Atlas::FS_Locator& folder, const std::string& name, VideoImage::Vid_FileLocator& file,
                       bool shader);

// Finds the entry's image: the preset's folder (the list's first), the
// shared textures, the other listed folders; a shader only in the shader
// folders, since a preset from elsewhere must not bring code with it.
// Answers 1 found, else by mode (3: 2, 5: 4) or the user's answer to the
// missing-file question (0 cancel, 1 located, 2 skip, 3 skip all, 4 remove,
// 5 remove all); an entry without a file name answers 4.  A located image's
// folder joins the list.  `shaderRefused` (may be null) is set when a
// shader map found no file in the shader folders.
std::int32_t ResolvePresetImage(std::vector<Atlas::FS_Locator>& folders, IBLMapEntry& entry, std::int32_t mode,
                                bool* shaderRefused = nullptr);

// The standard preset folder (made when missing) and, in it, the project's
// name without its extension made unique among its folders ("IBL Preset"
// for a project without a file).
void ProposeNewPresetFolder(const std::string& projectFileName, Atlas::FS_Locator& folder, std::string& name);
// Asks for the new preset's folder with that proposal; true with the chosen
// folder in `folder` when the user accepted.
bool AskNewPresetFolder(Atlas::FS_Locator& folder, const std::string& projectFileName);

// The environment dialog's commands: open a preset file and load it (false
// when cancelled, refused or stopped); browse a chosen folder; show the
// standard preset folder.
bool OpenPresetFileCommand();
// The same for a file already chosen.
bool OpenPresetFile(const Atlas::FS_Locator& file);
void BrowsePresetFolderCommand();
void ShowPresetFolderCommand();
