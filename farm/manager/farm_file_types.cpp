/*
 * Gives the farm's file extensions a type and creator code from a fixed table, asking for each
 * extension first and registering only those without a type.
 */
#include "farm/manager/farm_file_types.h"

#include "base/files/fs_file_types.h"
#include "base/fourcc.h"

void Farm_RegisterFileTypes() {
  struct Type {
    const char* extension;
    // Four characters and the closing NUL; shorter codes are filled with a blank, as in "BMP ".
    char type[5];
    char creator[5];
  };
  static const Type types[] = {
      {"exe", "APPL", "TWAM"}, {"txt", "TEXT", "ttxt"}, {"pct", "PICT", "ogle"}, {"mov", "MooV", "TVOD"},
      {"img", "TWDI", "TWAM"}, {"fac", "FACT", "TWAM"}, {"ccn", "TWDC", "TWAR"}, {"jpg", "JPEG", "8BIM"},
      {"tif", "TIFF", "????"}, {"bmp", "BMP ", "????"}, {"tga", "TPIC", "????"}, {"hdr", "HDR ", "????"},
      {"pic", "PIC ", "????"}, {"exr", "EXR ", "????"}, {"phm", "PHM ", "????"}, {"png", "PNGf", "????"},
      {"gif", "GIFF", "????"}, {"vfx", "VDFX", "????"},
  };
  for (const Type& t : types)
    if (!Atlas::FS_TypeForExtension(t.extension))
      Atlas::FS_RegisterFileType(Atlas::MakeFourCC(t.type), t.extension, Atlas::MakeFourCC(t.creator));
}
