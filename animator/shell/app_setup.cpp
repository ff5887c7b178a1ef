#include "animator/shell/app_setup.h"

#include <algorithm>
#include <vector>

#include "base/byte_order.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"
#include "base/small_settings.h"
#include "base/string_lists.h"

using Atlas::FS_Locator;
using Atlas::MakeFourCC;

namespace {

struct FolderEntry {
  std::int32_t id;
  std::int16_t item;
};
// In the order they are made.
constexpr FolderEntry kFolders[] = {
    {kFolderPlugIns, 1}, {kFolderSecond, 2},     {kFolderMaterials, 3},  {kFolderFifth, 5},
    {kFolderShaders, 4}, {kFolderViewModels, 6}, {kFolderDocuments, 8},
};

struct FileTypeEntry {
  const char* extension;
  char type[5];
  char creator[5];
};
// Left column of the table first, then the right; "pic" twice, the later
// registration being the one that names the type of a ".pic" file.
constexpr FileTypeEntry kFileTypes[] = {
    {"unk", "????", "????"},  {"trs", "TRSH", "TWAM"},  {"prf", "PREF", "TWAM"},  {"exe", "APPL", "TWAM"},
    {"txt", "TEXT", "ttxt"},  {"text", "TEXT", "ttxt"}, {"obm", "OBM ", "ttxt"},  {"bva", "BVA ", "ttxt"},
    {"bvh", "BVH ", "ttxt"},  {"ban", "BAN ", "ttxt"},  {"rz3", "RZ3 ", "ttxt"},  {"pct", "PICT", "ogle"},
    {"pic", "PICT", "ogle"},  {"pict", "PICT", "ogle"}, {"mov", "MooV", "TVOD"},  {"swf", "SWFL", "TVOD"},
    {"img", "TWDI", "TWAM"},  {"iff", "IFF ", "TWAM"},  {"fac", "FACT", "TWAM"},  {"fact", "FACT", "TWAM"},
    {"aif", "AIFF", "TWAM"},  {"aiff", "AIFF", "TWAM"}, {"wav", "WAVE", "????"}, {"prj", "AMSU", "TWAM"},  {"env", "AMEV", "TWAM"},
    {"mtr", "AMML", "TWAM"},  {"ccn", "TWDC", "TWAR"},  {"rcn", "TWDR", "TWAM"},  {"rsc", "RSRC", "????"},
    {"rsrc", "RSRC", "????"},
    {"var", "VARI", "TWAM"},  {"vari", "VARI", "TWAM"}, {"lws", "LWSC", "????"},  {"bmp", "BMP ", "????"},
    {"tga", "TPIC", "????"},  {"jpg", "JPEG", "8BIM"},  {"jpeg", "JPEG", "8BIM"}, {"shd", "TWPS", "TWPS"},
    {"plm", "TWPM", "TWPM"},  {"plf", "TWPF", "TWPF"},
    // Plug-ins are shared objects here.
    {"so", "shlb", "????"},   {"plm", "shlb", "????"},
    {"tif", "TIFF", "????"},  {"tiff", "TIFF", "????"}, {"w3d", "SW3D", "SHCK"},  {"vmx", "VMFX", "????"},
    {"vfx", "VDFX", "????"},  {"twz", "TWDI", "TWAM"},  {"hdr", "HDR ", "????"},  {"pic", "PIC ", "????"},
    {"exr", "EXR ", "????"},  {"fbx", "FBX ", "????"},  {"psd", "PSD ", "????"},  {"tmp", "????", "????"},
    {"phm", "PHM ", "????"},  {"png", "PNGf", "????"},  {"wmp", "WMP ", "????"},  {"gif", "GIFF", "????"},
    {"spr", "SPRF", "????"},  {"swa", "SWCH", "????"},  {"clu", "8BCT", "????"},  {"ibl", "SIBL", "????"},
};

}  // namespace

void App_SetUpFolders() {
  FS_Locator programs;
  Atlas::FS_RendererFolder(programs);
  Atlas::FS_RegisterFolder(kFolderPrograms, programs);
  for (const FolderEntry& f : kFolders) {
    FWDynamicString name;
    GetIndStringToFWString(name, kFolderNameList, f.item);
    FS_Locator relative;
    relative.Append(name);
    bool made = false;
    if (!programs.IsEmpty() && name.Length() > 0) {
      try {
        FS_Locator folder;
        FS_Locator::Combine(programs, relative, folder);
        if (!Atlas::FS_DirectoryExists(folder)) Atlas::FS_MakeDirectories(folder);
        made = Atlas::FS_DirectoryExists(folder);
      } catch (const Atlas::FS_Exception&) {
        made = false;
      }
    }
    // The registry keeps an id's first registration: register once, after
    // the outcome is known.
    Atlas::FS_RegisterRelativeFolder(f.id, made ? relative : FS_Locator(), kFolderPrograms);
  }
  Atlas::FS_RegisterRelativeFolder(kFolderProgramTemp, FS_Locator(), Atlas::kFolderTemp);
}

void App_RegisterFileTypes() {
  for (const FileTypeEntry& t : kFileTypes)
    Atlas::FS_RegisterFileType(MakeFourCC(t.type), t.extension, MakeFourCC(t.creator));
  // The translators start first and may have named a type of the table
  // (the art importer's 'TEXT' as "ai"): the table's first extension of a
  // type stays the one its files are named with ("txt" for a text file).
  std::vector<std::uint32_t> named;
  for (const FileTypeEntry& t : kFileTypes) {
    const std::uint32_t type = MakeFourCC(t.type);
    if (std::find(named.begin(), named.end(), type) != named.end()) continue;
    named.push_back(type);
    Atlas::FS_PreferExtension(type, t.extension);
  }
}

bool App_ReadRegion(FWString& region) {
  Handle h = GetResource(MakeFourCC("vers"), 1);
  if (!h) return false;
  bool read = false;
  // A 32-bit version word, then the 16-bit region code.
  if (h->size >= 6) {
    region.Set(Atlas::LoadBE16(h->data + 4) == 0 ? "US" : "JP");
    read = true;
  }
  ReleaseResource(h);
  return read;
}

void App_ApplyRegion() {
  FWStr<7> region;
  const bool read = App_ReadRegion(region);
  SetJapaneseRegion(read && std::string_view(region.CString()) != "US" ? 1 : 0);
}

void App_VersionText(FWString& out) {
  FWDynamicString text;
  GetIndStringToFWString(text, 27000, 2);
  text.SubstituteParam(FWDynamicString(kAppVersion), 0);
  out.Set(text.CString());
}
