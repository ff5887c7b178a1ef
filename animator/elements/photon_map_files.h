#pragma once
// Photon-map files (".phm", type 'PHM '), which the renderer writes and
// reads: big-endian, a light record 'LGHT' and then one body, the photons
// ('PHOT'), the baked vertex colours ('VERT' chunks) or the baked database
// ('GRUP' chunks).  The program probes and describes them, names new ones in
// "Photon Maps Folder" beside the project and edits a light's file in the
// photon-map file dialog (layout 428).
#include <cstdint>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "framework/dialogs.h"

namespace Atlas {
class Strm_Stream;
}
struct Element;
struct PhotonLightRecord;

constexpr std::uint32_t kPhotonMapFileType = Atlas::MakeFourCC("PHM ");
constexpr std::int32_t kPhotonMapFileDialogId = 428;
constexpr const char* kPhotonMapsFolder = "Photon Maps Folder";

enum PhotonMapProbe : int { kPhotonMapNoFolder = 0, kPhotonMapNoFile = 1, kPhotonMapInvalid = 2, kPhotonMapValid = 3 };

struct PhotonMapFileInfo {
  std::uint32_t bodyId = 0;  // 'PHOT', 'VERT' or 'GRUP'
  std::uint32_t photons = 0;
  std::uint32_t items = 0;  // vertices or data points
  std::uint32_t groups = 0;
};

// What a file holds; nothing is read past the file's end.  A file that ends
// after its light record is the database bake of no group when the record
// says it bakes to the database (the renderer writes that), else invalid.
int PhotonMapFile_Probe(const Atlas::FS_Locator& file, PhotonLightRecord* record, PhotonMapFileInfo* info);
// The walks over the vertex chunks and over the groups, starting after the
// body's first id; true when the last chunk ends at the stream's end.
bool PhotonMapFile_CountVertexChunks(Atlas::Strm_Stream& s, PhotonMapFileInfo* info);
bool PhotonMapFile_CountGroups(Atlas::Strm_Stream& s, PhotonMapFileInfo* info);
// The probe's answer, with the description of a valid file in `out`.
int PhotonMapFile_Describe(const Atlas::FS_Locator& file, FWString& out);
// "Path not found", "File not found", "Invalid file" or the description.
FWDynamicString PhotonMapFile_StatusText(const Atlas::FS_Locator& file);
// Decimal digits grouped by three with commas: 1234567 gives "1,234,567".
std::string FormatThousands(std::uint64_t n);
bool FolderOfLocatorExists(const Atlas::FS_Locator& locator);

// The file proposed for a light's new photon map: "Photon Maps Folder"
// beside the project (made when missing), then the name, or the first of
// "name(2).phm", "name(3).phm" ... that does not exist.  False, with nothing
// made, while the project has never been saved: a relative start would put
// the folder wherever the program happens to run.
bool DefaultPhotonMapPath(const FWString& name, Atlas::FS_Locator* out);
// The open dialog for locating a light's photon-map file.
bool LocatePhotonMapFile(Atlas::FS_Locator* out, const FWString& name);
// The project's file check of photon maps whose folder has gone: each
// entry's action is 0 keep, 1 take `newFile`, 2 drop the reference, 3 drop
// it when its folder is still missing.
struct PhotonMapFix {
  Element* light = nullptr;
  std::int32_t action = 0;
  Atlas::FS_Locator oldFile;
  Atlas::FS_Locator newFile;
};
struct PhotonMapFixList {
  std::vector<PhotonMapFix> entries;
  // The action for every entry from `first` (0-based) on.
  void SetActionFrom(std::int32_t action, std::size_t first);
};
// Every light, in list order, with a file whose folder does not exist.
void CollectMissingPhotonMapFolders(PhotonMapFixList& list);
// A dropped reference also clears the light's file mode bit 4.
void ApplyPhotonMapFixes(const PhotonMapFixList& list);

// The light's photon-map file dialog; true for OK.
bool EditLightPhotonMapFile(Element* light);

class DPhotonMapFileDialog : public FWModalDialog {
 public:
  static constexpr std::int32_t kBounds = 3, kPath = 4, kChoose = 7, kDelete = 9, kStatus = 12, kChoice = 13,
                                kNew = 15;
  explicit DPhotonMapFileDialog(Element* light);
  // The layout and the light's values; false when the layout cannot be made.
  bool Build();
  bool DoControl(FWEventHandler* control) override;
  // OK: the file, the file mode and the choice go into the light, recorded
  // for undo only when they changed; a new file named over an existing one
  // replaces it now.
  void Commit();

  void ChooseFile(bool newFile);
  void DeleteFile();
  void ShowPath();
  void ShowFileInfo();
  // The help text over the path: the chosen file's full path when `where`
  // (the dialog's coordinates) lies over item 4 and a file is chosen.
  bool GetHelpPath(FWPoint where, FWString& out);
  const Atlas::FS_Locator& File() const { return file_; }
  std::int32_t Choice() const { return choice_; }

 protected:
  // The open or save dialog over the proposal; true with the chosen file.
  virtual bool PickFile(bool newFile, const Atlas::FS_Locator& proposal, Atlas::FS_Locator* chosen);
  // Asks to save a project that has never been saved; true once it is.
  virtual bool ProjectSavedFirst();
  // The framework's error alert.
  virtual void ReportError(const FWString& message);

 private:
  Atlas::FS_Locator file_;
  Element* light_;
  std::int32_t choice_ = 0;
  // A new file named over an existing one: that file goes on OK.
  Atlas::FS_Locator replaced_;
};

// Puts the photon-map file and bake dialogs into the light dialog's slot.
void LightFlarePhoton_Install();
