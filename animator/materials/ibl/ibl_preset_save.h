#pragma once
// Saving the scene's image-based lighting as a new preset folder: the
// environment maps of the environment camera and the world with copies of
// their images, the IBL lights and, when asked, the world's GI settings, as
// the ".ibl" text, its ".twl" companion and the icon.  The whole preset is
// written into a temporary folder beside its place and moved in only when
// every file is complete, so a failed save leaves what was there.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "animator/materials/ibl/ibl_records.h"
#include "base/files/fs_locator.h"
#include "base/service_slot.h"

namespace Atlas {
class Strm_Stream;
}
class CFileIBL;
class ImageBuffer;
struct Element;

// What the save dialog leaves to the save.
struct IBLSaveChoices {
  bool saveMaps = true;         // check box 4
  bool saveGI = false;          // check box 6
  bool sharedTextures = false;  // check box 7
  std::string comment;          // edit text 8
  const ImageBuffer* icon = nullptr;
};

class IBLSaveDialogServices {
 public:
  virtual ~IBLSaveDialogServices() = default;
  // Shows the filled preset under the name; true on OK with the choices.
  virtual bool RunSaveDialog(CFileIBL& preset, const std::string& name, IBLSaveChoices& choices) = 0;
};
using IBLSaveDialogs = ServiceSlot<IBLSaveDialogServices>;

// A value typed by the user as one line of the file: line ends become
// blanks and double quotes apostrophes.
std::string IBLSingleLineText(const std::string& text);

// The environment dialog's save command.
void SaveIBLPreset(const std::string& projectFileName);
// The steps after the dialog; false after "File Write Error" was shown.
bool WriteIBLPreset(CFileIBL& preset, const Atlas::FS_Locator& folder, const IBLSaveChoices& choices);

// The owner's maps of the image kinds, each with the section of its kind
// (a numbered copy from the second of a kind on).
void CollectMapEntries(CFileIBL& preset, std::vector<IBLMapEntry>& entries, Element* owner);
