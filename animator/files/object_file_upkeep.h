#pragma once
// Keeping a scene's model files usable: an object file of an older format
// whose groups lack vertex normals is copied into the backup folder and
// rewritten with normals and a current header, in place.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
class FS_Locator;
}  // namespace Atlas
struct Element;

// Folder ids of the named folder registry: the backup folder of upgraded
// model files, and the folder it lies in by default (the per-user data
// folder of the program when nothing registered it).
constexpr std::int32_t kFolderModelBackups = 1007;
constexpr std::int32_t kFolderModelBackupsParent = 1005;

// Rewrites every top-level FORM '3DFL' of `in` into `out`: 'FHDR' starts
// with 'OWNR' 3000 instead of 'TVER' and 'OWNR', and every group gets an
// 'NVRT' of computed normals right after its coordinate chunk (an old 'NVRT'
// is dropped).  Everything else is copied unchanged.  Damage raises.
void ConvertObjectFile(Atlas::Strm_Stream& in, Atlas::Strm_Stream& out);

// The backup folder, defined and made on first use.
void ModelFileBackupFolder(Atlas::FS_Locator& out);
// Copies the file into the backup folder under the first free name (never
// replacing a file there) and rewrites it by ConvertObjectFile through a
// safe save.  Any failure leaves the file as it was, and a file that cannot
// be converted gets no backup; true when converted.
bool UpgradeObjectFile(const Atlas::FS_Locator& file);
// UpgradeObjectFile when the header names an old version and some group
// has neither normals nor an effector style.
bool UpgradeObjectFileIfOld(const Atlas::FS_Locator& file);

// One model file element's file brought up to date; the element keeps the
// location.
void UpdateModelFile(Element* modelFile);
// Every model file element's, under a progress phase; the cancel key raises
// User_KeyCancelX.
void UpdateOldModelFiles();

// The file's 'SRCE' word read: 1 for the word 10, 32767 for another, 0
// without 'SRCE'.
std::int32_t SourceCodeValue(std::int32_t word);
std::int32_t ReadModelFileSource(const Element* modelFile);
// The same for a FORM '3DFL' body of `size` bytes at the stream's position;
// the stream ends after the body.
std::int32_t ReadFormSourceCode(Atlas::Strm_Stream& s, std::uint32_t size);
