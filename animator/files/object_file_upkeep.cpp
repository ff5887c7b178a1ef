/*
 * Brings object files of an older format up to date by writing a converted copy and putting it in
 * place of the original once a backup has been made. UpdateOldModelFiles walks the model-file
 * elements, and each file passes a version and group test before UpgradeObjectFile touches it. The
 * conversion streams chunk by chunk and descends only into '3DFL' and the 'FHDR' and 'GRUP' forms
 * directly inside it; what lies elsewhere goes through CopyChunk. The source-code functions at the
 * end stand apart from this and only read.
 */
#include "animator/files/object_file_upkeep.h"

#include <string>

#include <sys/stat.h>

#include "animator/files/feedback_scopes.h"
#include "animator/files/object_file_format.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/model_file_element.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/env_exception.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"
#include "base/user_hooks.h"

using Atlas::FS_Locator;
using Atlas::Strm_Stream;
using namespace FactIds;

namespace {

constexpr std::int16_t kNameList = 30000;
constexpr std::int16_t kNumberedName = 33;  // ^0 the name, ^1 the number
constexpr std::int16_t kFolderNameList = 30001;
constexpr std::int16_t kBackupFolderName = 7;
constexpr std::int16_t kStatusTitles = 25109;
constexpr std::int16_t kUpdateTitle = 20;
constexpr std::int16_t kStatusTexts = 25108;
constexpr std::int16_t kUpdateText = 6;
constexpr std::int32_t kProgressInterval = 60;
constexpr std::int32_t kOwnerWord = 3000;
constexpr std::int32_t kSourceOfNote = 10;

// NextFactChunk has already consumed the header, so the copy needs the id or form type and the
// size passed along with the stream.
void CopyChunk(Strm_Stream& in, Strm_Stream& out, const FactChunk& c) {
  if (c.IsForm()) ChunkCopyForm(in, out, c.formType, c.size);
  else ChunkCopy(in, out, c.id, c.size);
}

void ConvertHeader(Strm_Stream& in, Strm_Stream& out, std::uint32_t size) {
  FormScope form(out, kFHDR);
  {
    ChunkScope owner(out, kOWNR);
    Atlas::Strm_Write32(out, kOwnerWord);
    owner.Complete();
  }
  FactChunk c;
  // The count of bytes left is run down by NextFactChunk; `size` is this function's own copy, so
  // the caller's value stays intact.
  while (NextFactChunk(in, size, c)) {
    if (!c.IsForm() && (c.id == kOWNR || c.id == kTVER)) Atlas::StreamSkip(in, std::int32_t(c.size));
    else CopyChunk(in, out, c);
  }
  form.Complete();
}

// Two passes are needed because the normals depend on polygons that may follow the coordinates,
// while 'NVRT' has to stand directly after the coordinates. The input must therefore be seekable.
void ConvertGroup(Strm_Stream& in, Strm_Stream& out, std::uint32_t size) {
  const std::uint32_t start = in.GetPosition();
  // First pass: the last coordinates and every polygon.
  std::vector<Cxyz> coordinates;
  std::vector<ObjectPolygon> polygons;
  std::uint32_t left = size;
  FactChunk c;
  while (NextFactChunk(in, left, c)) {
    if (!c.IsForm() && (c.id == kCORD || c.id == kDCOR || c.id == kXCOR)) {
      // A later coordinate chunk replaces an earlier one, so the normals come from the last set
      // read.
      coordinates = DecodeCoordinates(c.id, ReadChunkBody(in, c.size));
    } else if (!c.IsForm() && (c.id == kELEM || c.id == kSURF)) {
      const auto body = ReadChunkBody(in, c.size);
      // Polygons are decoded against the coordinates read so far; a polygon chunk ahead of any
      // coordinates is decoded with a count of 0.
      const std::uint32_t n = std::uint32_t(coordinates.size());
      auto list = c.id == kELEM ? DecodeElemChunk(body, n) : DecodeSurfChunk(body, n);
      polygons.insert(polygons.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    } else {
      Atlas::StreamSkip(in, std::int32_t(c.size));
    }
  }
  const std::vector<Fxyz> normals = ComputeVertexNormals(coordinates, polygons);

  // Second pass: the body again, normals after each coordinate chunk.
  in.SetPosition(start);
  // The first pass ran this count down, so it has to start again from the full body size.
  left = size;
  FormScope form(out, kGRUP);
  while (NextFactChunk(in, left, c)) {
    // Nested forms are copied whole, so a chunk inside them is neither dropped nor given normals.
    if (c.IsForm()) {
      CopyChunk(in, out, c);
      continue;
    }
    if (c.id == kNVRT) {
      Atlas::StreamSkip(in, std::int32_t(c.size));
      continue;
    }
    CopyChunk(in, out, c);
    if (!IsCoordinateChunk(c.id)) continue;
    // Each normal is three 4-byte floats, so the size is known up front: 100 normals give a chunk
    // of 1200 bytes.
    ChunkWriteHeader(out, kNVRT, std::uint32_t(normals.size() * 12));
    for (const Fxyz& n : normals) {
      Atlas::Strm_WriteFloat(out, n.x);
      Atlas::Strm_WriteFloat(out, n.y);
      Atlas::Strm_WriteFloat(out, n.z);
    }
  }
  form.Complete();
}

void ConvertBody(Strm_Stream& in, Strm_Stream& out, std::uint32_t size) {
  FormScope form(out, k3DFL);
  FactChunk c;
  while (NextFactChunk(in, size, c)) {
    if (c.IsForm() && c.formType == kFHDR) ConvertHeader(in, out, c.size);
    else if (c.IsForm() && c.formType == kGRUP) ConvertGroup(in, out, c.size);
    else CopyChunk(in, out, c);
  }
  form.Complete();
}

// Any entry takes a name, a link to nowhere too: the copy would follow it
// and write wherever it points.
bool NameTaken(const FS_Locator& location) {
  // lstat reports on the link itself instead of its target, so a dangling link still answers 0
  // here and counts as taken.
  struct stat st;
  return Atlas::FS_FileExists(location) || Atlas::FS_DirectoryExists(location) ||
         ::lstat(location.PathString().c_str(), &st) == 0;
}

// The backup's location: the file's own name in the folder, or the first
// free numbered name.  An existing file is never replaced.
void FreeBackupName(const FS_Locator& folder, const FWString& name, FS_Locator& out) {
  out = folder;
  out.Append(name);
  // The name tested is the one built in the previous round. With the plain name and number 1 both
  // taken, the loop builds number 2, finds it free and stops there.
  for (std::int32_t number = 1; NameTaken(out); ++number) {
    FWDynamicString numbered;
    numbered.SetFromStringList(kNameList, kNumberedName);
    numbered.SubstituteParam(name, 0);
    FWStr<31> digits;
    digits.SetNumber(number);
    numbered.SubstituteParam(digits, 1);
    // The path is rebuilt from the folder each round, as appending to the last attempt would nest
    // one name below the other.
    out = folder;
    out.Append(numbered);
  }
}

}  // namespace

// Rewinds the input itself, so the caller may pass a stream at any position; the output is written
// from wherever it stands.
void ConvertObjectFile(Strm_Stream& in, Strm_Stream& out) {
  in.SetPosition(0);
  std::uint32_t left = in.GetSize();
  FactChunk c;
  while (NextFactChunk(in, left, c)) {
    if (c.IsForm() && c.formType == k3DFL) ConvertBody(in, out, c.size);
    else CopyChunk(in, out, c);
  }
}

// Tries the registered backup folder, then the registered parent, then the user data folder. What
// it settles on is registered, so later calls can end at the first lookup. `out` is left empty
// only when no parent can be found, which callers must check.
void ModelFileBackupFolder(FS_Locator& out) {
  Atlas::FS_ResolveFolder(kFolderModelBackups, out);
  if (!out.IsEmpty()) return;
  FS_Locator parent;
  Atlas::FS_ResolveFolder(kFolderModelBackupsParent, parent);
  if (parent.IsEmpty()) {
    // Not under the temporary folder, which the system may clean.
    Atlas::FS_UserDataFolder(Atlas::FS_ProgramName().c_str(), parent);
    if (parent.IsEmpty()) {
      out.Clear();
      return;
    }
    Atlas::FS_RegisterFolder(kFolderModelBackupsParent, parent);
  }
  FWDynamicString name;
  name.SetFromStringList(kFolderNameList, kBackupFolderName);
  FS_Locator folder = parent;
  folder.Append(name);
  try {
    if (!Atlas::FS_DirectoryExists(folder)) Atlas::FS_MakeDirectories(folder);
  } catch (const Atlas::Env_ExceptionX&) {
    // If the subfolder cannot be made, the backups go straight into the parent, and that choice is
    // registered as the backup folder too.
    folder = parent;
  }
  Atlas::FS_RegisterFolder(kFolderModelBackups, folder);
  Atlas::FS_ResolveFolder(kFolderModelBackups, out);
  if (out.IsEmpty()) out = parent;
}

bool UpgradeObjectFile(const FS_Locator& file) {
  try {
    FS_Locator folder;
    ModelFileBackupFolder(folder);
    if (folder.IsEmpty()) return false;
    FWDynamicString name;
    file.GetLeaf(name);
    // Converted aside first: a file that cannot be converted leaves no
    // backup behind, and would otherwise add one at every open.
    Atlas::FS_SafeSave save(file, Atlas::kStrmWrite);
    {
      // The inner block closes the input before the file is copied and then replaced.
      Atlas::Strm_FileStream in(file, Atlas::kStrmRead);
      ConvertObjectFile(in, save.Stream());
    }
    FS_Locator backup;
    FreeBackupName(folder, name, backup);
    // Until the commit the original is still in place, so this copies the unconverted content. If
    // the copy raises, the commit is never reached.
    Atlas::FS_CopyFile(file, backup);
    save.Commit();
    return true;
  } catch (const Atlas::Env_ExceptionX&) {
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

// The header is checked first, so a file with an unreadable header or a current version is left
// alone without scanning its groups.
bool UpgradeObjectFileIfOld(const FS_Locator& file) {
  const auto header = ReadObjectFileHeader(file);
  if (!header || !ObjectFileVersionIsOld(*header)) return false;
  try {
    // The stream lives only inside the try block, so it is closed before UpgradeObjectFile opens
    // and replaces the same file.
    Atlas::Strm_FileStream in(file, Atlas::kStrmRead);
    if (ObjectFileHasGroupExtras(in)) return false;
  } catch (const Atlas::Env_ExceptionX&) {
    return false;
  }
  return UpgradeObjectFile(file);
}

void UpdateModelFile(Element* modelFile) {
  if (!modelFile || !ModelFile_HasFileSpec(modelFile)) return;
  FS_Locator file;
  ModelFile_GetFileSpec(modelFile, &file);
  if (file.IsEmpty()) return;
  UpgradeObjectFileIfOld(file);
  // The location is set again whether or not the upgrade took place, since its result is not
  // looked at.
  ModelFile_SetFileSpec(modelFile, &file);
}

void UpdateOldModelFiles() {
  const std::int32_t count = Element_CountOfKind(kKindModelFile);
  if (count == 0) return;
  ProgressScope progress({kStatusTitles, kUpdateTitle}, {kStatusTexts, kUpdateText}, count, kProgressInterval);
  std::int32_t done = 0;
  for (Element* e = Element_FirstOfKind(kKindModelFile); e; e = Element_NextOfKind(e)) {
    progress.Set(++done);
    std::uint8_t cancelled = 0;
    User_PollCancelKey(cancelled);
    // Cancelling is looked at between files, so no conversion is cut short and files already
    // upgraded stay upgraded.
    if (cancelled) throw User_KeyCancelX();
    UpdateModelFile(e);
  }
}

// Both results are nonzero, which lets the readers below use 0 for a file without the word.
std::int32_t SourceCodeValue(std::int32_t word) { return word == kSourceOfNote ? 1 : 32767; }

std::int32_t ReadFormSourceCode(Strm_Stream& s, std::uint32_t size) {
  std::int32_t code = 0;
  FactChunk b;
  while (NextFactChunk(s, size, b)) {
    // The end is worked out before the body is read, because reading moves the position. A 'SRCE'
    // of 8 bytes at position 100 has 4 read, and the stream then goes on at 108.
    const std::uint32_t end = s.GetPosition() + b.size;
    // The first 'SRCE' of at least 4 bytes decides. The loop still runs on after it, so that the
    // stream ends behind the body.
    if (!code && !b.IsForm() && b.id == kSRCE && b.size >= 4) code = SourceCodeValue(std::int32_t(Atlas::Strm_Read32(s)));
    s.SetPosition(end);
  }
  return code;
}

std::int32_t ReadModelFileSource(const Element* modelFile) {
  FS_Locator file;
  ModelFile_GetFileSpec(modelFile, &file);
  if (file.IsEmpty()) return 0;
  try {
    Atlas::Strm_FileStream in(file, Atlas::kStrmRead);
    std::uint32_t left = in.GetSize();
    FactChunk c;
    while (NextFactChunk(in, left, c)) {
      // Only the first '3DFL' is consulted, even when it has no 'SRCE' and another form follows.
      if (c.IsForm() && c.formType == k3DFL) return ReadFormSourceCode(in, c.size);
      Atlas::StreamSkip(in, std::int32_t(c.size));
    }
  } catch (const Atlas::Env_ExceptionX&) {
  }
  // A file that cannot be opened or read gives the same 0 as one without a source word.
  return 0;
}
