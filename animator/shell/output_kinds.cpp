/*
 * Turns a render's format code into a file type, and a type into a file name extension.
 */
#include "animator/shell/output_kinds.h"

#include "base/files/fs_file_types.h"
#include "base/fourcc.h"

std::uint32_t FileTypeForFormat(std::int32_t formatCode) {
  switch (formatCode) {
    case 1: case 4: case 5: case 6: case 1000: return Atlas::MakeFourCC("TWDI");
    case 2: return Atlas::MakeFourCC("MooV");
    case 3: return Atlas::MakeFourCC("PICT");
    case 9: return Atlas::MakeFourCC("PNGf");
    case 10: return Atlas::MakeFourCC("TPIC");
    default: return 0;
  }
}

bool OutputExtension(std::int32_t formatCode, FWString& extension) {
  // Codes 4 and 5 share 'TWDI' with code 1, so the type could not lead to an extension of their
  // own.
  if (formatCode == 4 || formatCode == 5) extension = "twz";
  else Atlas::FS_ExtensionForType(FileTypeForFormat(formatCode), extension);
  return !extension.IsEmpty();
}

void ReplaceExtension(FWString& name, std::uint32_t fileType) {
  const std::uint32_t n = name.Length();
  // "shot.pic" has 8 characters and a point at index 4, so "shot" remains; "shot.jpeg" keeps its
  // ending.
  if (n >= 4 && name[n - 4] == '.') name.Erase(n - 4, n);
  if (fileType == 0) return;
  FWStr<255> extension;
  Atlas::FS_ExtensionForType(fileType, extension);
  if (extension.IsEmpty()) return;
  name += '.';
  name += extension;
}
