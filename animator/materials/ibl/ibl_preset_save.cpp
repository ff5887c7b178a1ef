/*
 * Turns the maps, the IBL lights and the optional GI settings into a preset, each map and light
 * going both into a section of the CFileIBL and as a record into the companion stream.
 * SaveIBLPreset declares the sections, fills the header and runs the dialog. WriteIBLPreset then
 * calls WriteMaps and WriteLights inside one open form chunk; they also fill the sections, so the
 * text is written after the companion. Exceptions thrown while writing end in the catch block of
 * WriteIBLPreset, which deletes images copied to the shared folder and shows the alert.
 */
#include "animator/materials/ibl/ibl_preset_save.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "animator/channels/channel.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/light_chunks.h"
#include "animator/files/map_record_chunks.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_gi_settings.h"
#include "animator/materials/ibl/ibl_lights.h"
#include "animator/materials/ibl/ibl_preset_folders.h"
#include "animator/materials/ibl/ibl_preset_load.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/ibl_light_set.h"
#include "animator/scene/map_record.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_file_stream.h"
#include "base/object_list.h"
#include "framework/draw/image_buffer.h"

namespace {

namespace fs = std::filesystem;

// Chunk written ahead of each map record with the node kind of the map's owner, which tells a
// camera's map from the world's.
constexpr Atlas::FourCC kTown = Atlas::MakeFourCC("town");
constexpr Atlas::FourCC kCompanionForm = Atlas::MakeFourCC("TWBL");
constexpr std::int32_t kLightColourChannel = 2050;
constexpr std::int32_t kLightIntensityChannel = 2040;

std::string StdText(const FWString& s) { return std::string(s.Data(), s.Length()); }

std::string LeafOf(const Atlas::FS_Locator& l) { return l.IsEmpty() ? std::string() : StdText(l.Leaf()); }

Atlas::FS_Locator Child(const Atlas::FS_Locator& folder, const std::string& name) {
  Atlas::FS_Locator l = folder;
  l.SetKind(0);
  l.Append(name.c_str());
  return l;
}

// Two files of equal bytes (sizes compared first, so nothing is read for
// files that differ in size).
bool SameBytes(const Atlas::FS_Locator& a, const Atlas::FS_Locator& b) {
  std::error_code error;
  const fs::path pa = a.PathString(), pb = b.PathString();
  const auto size = fs::file_size(pa, error);
  // The second file_size call sets the error code anew, hence the second test. A size that cannot
  // be read counts as different, so the caller makes a copy.
  if (error || fs::file_size(pb, error) != size || error) return false;
  std::ifstream fa(pa, std::ios::binary), fb(pb, std::ios::binary);
  char ba[65536], bb[65536];
  while (fa && fb) {
    fa.read(ba, sizeof ba);
    fb.read(bb, sizeof bb);
    // Only the bytes just read are compared, as the last block is usually short: 100000 bytes come
    // as 65536 and then 34464.
    if (fa.gcount() != fb.gcount() || !std::equal(ba, ba + fa.gcount(), bb)) return false;
  }
  // Reading past the end sets eof on both streams, also for two empty files, which are equal. A
  // file that did not open or broke off has no eof and counts as different.
  return fa.eof() && fb.eof();
}

// This and the next two setters drop the value silently when the section has no key for the
// suffix.
void SetText(CINISection& section, const char* suffix, const std::string& text) {
  if (CINIEntry* e = IBLKey(section, suffix)) e->SetText(text);
}
void SetInteger(CINISection& section, const char* suffix, std::int32_t value) {
  if (CINIEntry* e = IBLKey(section, suffix)) e->SetInteger(value);
}
void SetReal(CINISection& section, const char* suffix, double value) {
  if (CINIEntry* e = IBLKey(section, suffix)) e->SetReal(value);
}

// The map's image file is the copy while the map is written, and its own
// again afterwards, whatever happens.
class ImageFileSwap {
 public:
  // The map's own file is kept in the initialiser list, before the body overwrites it.
  ImageFileSwap(MapRecord& map, const VideoImage::Vid_FileLocator& file) : map_(map), kept_(map.imageFile) {
    map_.imageFile = file;
  }
  ~ImageFileSwap() { map_.imageFile = kept_; }
  ImageFileSwap(const ImageFileSwap&) = delete;
  ImageFileSwap& operator=(const ImageFileSwap&) = delete;

 private:
  MapRecord& map_;
  VideoImage::Vid_FileLocator kept_;
};

// The temporary folder a preset is written into, removed whatever happens.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const Atlas::FS_Locator& parent, const std::string& name) {
    // mkdtemp needs an existing parent and replaces the six X's in the string itself, so the
    // pattern holds the real path afterwards. Lying beside the target, the folder can be moved
    // there by a plain rename.
    std::string pattern = parent.PathString() + "/." + name + ".saving-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw Atlas::FS_WriteErrorX();
    root_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    // The error code overload does not throw for file errors, which matters because this also runs
    // while an exception unwinds. After a successful save only what the move left behind is
    // removed.
    fs::remove_all(root_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

void ShowWriteError(const char* reason) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  std::string text = "File Write Error";
  if (reason && *reason) text += std::string(": ") + reason;
  FWDynamicString message;
  message = text.c_str();
  feedback->ShowAlert(kAlertStop, message);
}

// The finished preset into its place: renamed when the place is free, else
// its files moved one by one into the existing folder.
void MoveIntoPlace(const fs::path& work, const Atlas::FS_Locator& folder) {
  const fs::path target = folder.PathString();
  std::error_code error;
  // A plain file standing where the folder should go is removed, so that the rename below finds
  // the place free.
  if (fs::exists(target, error) && !fs::is_directory(target, error)) fs::remove(target);
  if (!fs::exists(target, error)) {
    fs::rename(work, target);
    return;
  }
  // Files of the same name are replaced, and others already in the folder stay. A failing rename
  // throws and is reported by WriteIBLPreset.
  for (const fs::directory_entry& entry : fs::directory_iterator(work)) fs::rename(entry.path(), target / entry.path().filename());
}

}  // namespace

// Characters are replaced one for one, so the length stays the same and a CR LF pair becomes two
// blanks.
std::string IBLSingleLineText(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
    else if (c == '"') c = '\'';
  }
  return out;
}

void CFileIBL::FillHeader(const std::string& name, std::time_t now) {
  CINISection* header = FindSection("Header");
  if (!header) return;
  header->SetFlags(kINISet);
  // The remembered values come first; the name, date, time and north set below must replace those
  // of the preset saved before.
  TakeValuesFrom(RememberedIBLHeader());
  if (CINIEntry* e = header->FindEntry("Name")) e->SetText(IBLSingleLineText(name));
  std::tm local{};
  ::localtime_r(&now, &local);
  char date[32], time[32];
  // tm_year counts from 1900 and tm_mon from 0, so March is 2 and prints as 03.
  std::snprintf(date, sizeof date, "%d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  if (CINIEntry* e = header->FindEntry("Date")) e->SetText(date);
  if (CINIEntry* e = header->FindEntry("Time")) e->SetText(time);
  if (CINIEntry* e = header->FindEntry("North")) e->SetReal(0);
}

void CollectMapEntries(CFileIBL& preset, std::vector<IBLMapEntry>& entries, Element* owner) {
  std::int32_t counters[kIBLImageKindCount] = {};
  for (Atlas::ObjectNode* n = owner ? Element_GetTextureMaps(owner) : nullptr; n; n = Atlas::ObjectNodeNext(n)) {
    MapRecord* map = static_cast<MapRecord*>(n);
    const std::int32_t kind = MapTypeIndex(map->mapType);
    // A negative index marks a map type that is not one of the image kinds; such maps are left out
    // of the preset.
    if (kind < 0) continue;
    CINISection* section = preset.FindSection(ImageKindSectionName(kind));
    if (!section) continue;
    // The section is looked up afresh for each map, so the number is added to the plain name: the
    // second map of a kind gets " 2", the third " 3". WriteMaps fills sections only after all
    // entries are collected, so a copy does not pick up the first map's values.
    if (++counters[kind] >= 2) {
      const std::string name = section->Name() + " " + std::to_string(counters[kind]);
      section = preset.AppendSectionCopy(*section, name.c_str());
    }
    IBLMapEntry entry(section);
    entry.map = map;
    entries.push_back(entry);
  }
}

// Writes the map records and fills their sections. With a copyFolder, images go there and each new
// file is added to copies, for the caller to delete on failure. Without one they are written to
// writeFolder but recorded under folder, where they will lie after the move.
bool CFileIBL::WriteMaps(Atlas::Strm_Stream& s, const Atlas::FS_Locator& folder, const Atlas::FS_Locator* copyFolder,
                         const Atlas::FS_Locator& writeFolder, std::vector<Atlas::FS_Locator>& copies) {
  std::vector<IBLMapEntry> entries;
  CollectMapEntries(*this, entries, EnvironmentDialogCamera());
  CollectMapEntries(*this, entries, Element_FirstOfKind(kKindWorld));
  // Sorting comes before numbering, so "TW_ID" follows the order of the records in the stream.
  // Being stable, it keeps the camera's maps ahead of the world's where the indices are equal.
  std::stable_sort(entries.begin(), entries.end(), [](const IBLMapEntry& a, const IBLMapEntry& b) {
    return MapRecordImageIndex(a.map) < MapRecordImageIndex(b.map);
  });
  // What this save copied into the preset folder: source and name there.
  std::vector<std::pair<Atlas::FS_Locator, std::string>> copied;
  std::int32_t i = 0;
  for (IBLMapEntry& entry : entries) {
    ++i;
    MapRecord& map = *entry.map;
    const Atlas::FS_Locator source = map.imageFile.Locator();
    Atlas::FS_Locator destination = source;
    if (map.projection == kProjectionShaderMap || source.IsEmpty()) {
      // A shader is named by its library, which stays where it is.
    } else if (copyFolder) {
      if (!Atlas::FS_DirectoryExists(*copyFolder)) Atlas::FS_MakeDirectories(*copyFolder);
      destination = Child(*copyFolder, LeafOf(source));
      // An image already in the shared folder, by path, by file identity or by content, is used as
      // it is and not copied again.
      const bool same = source.Equals(destination) ||
                        (Atlas::FS_FileExists(destination) &&
                         (Atlas::FS_SameExistingFile(source, destination) || SameBytes(source, destination)));
      if (!same) {
        if (Atlas::FS_FileExists(destination)) destination.MakeUniqueFileName();
        Atlas::FS_CopyFile(source, destination);
        // Only files created here are listed; a reused one may belong to other presets and must
        // survive a failed save.
        copies.push_back(destination);
      }
    } else {
      // Maps sharing one source share one copy. With a/sky.hdr, b/sky.hdr and a/sky.hdr again, the
      // second gets a name of its own and the third refers to the first copy.
      const auto earlier = std::find_if(copied.begin(), copied.end(), [&](const auto& c) { return c.first.Equals(source); });
      std::string leaf;
      if (earlier != copied.end()) {
        leaf = earlier->second;
      } else {
        // Another image of the same name, copied by this save, keeps its
        // file: this one takes a numbered name.
        Atlas::FS_Locator written = Child(writeFolder, LeafOf(source));
        if (Atlas::FS_FileExists(written)) written.MakeUniqueFileName();
        Atlas::FS_CopyFile(source, written);
        leaf = LeafOf(written);
        copied.emplace_back(source, leaf);
      }
      // The final path, not the temporary one, goes into the record, since the temporary folder is
      // gone after the save.
      destination = Child(folder, leaf);
    }
    entry.imageFile.SetSource(destination, false);
    ChunkBegin(s, kTown);
    Atlas::Strm_Write32(s, std::uint32_t(Atlas::ObjectNodeKind(map.owner)));
    ChunkEnd(s);
    {
      // The block ends the swap right after the record is written, so the scene's map has its own
      // file back even if the write throws.
      ImageFileSwap swap(map, entry.imageFile);
      WriteMapRecord(s, ElementMapFormType(2), map);
    }
    CINISection& section = *entry.section;
    section.SetFlags(kINISet);
    SetText(section, "file", LeafOf(destination));
    SetInteger(section, "map", ProjectionToMapCode(map.projection));
    SetInteger(section, "height", map.imageRect.bottom - map.imageRect.top);
    double vertical = 0, horizontal = 0;
    MapRecordGetAngles(map, &vertical, &horizontal);
    // Degrees become fractions of a full turn: 90 is stored as 0.25.
    SetReal(section, "u", horizontal / 360);
    SetReal(section, "v", vertical / 360);
    SetReal(section, "gamma", 1);
    SetReal(section, "multi", MapRecordGetOpacity(map));
    if (CINIEntry* id = section.FindEntry("TW_ID")) id->SetInteger(i);
  }
  return true;
}

// Lights are numbered by their place in the collected list, the sun included. For lamp, sun, lamp
// the lamps declare light sections 1 and 3 and the sun's "TW_ID" is 2.
bool CFileIBL::WriteLights(Atlas::Strm_Stream& s) {
  Element* parent = nullptr;
  std::vector<Element*> lights;
  CollectIBLLights(IBLLightSet(), lights, &parent);
  bool sunChosen = false;
  std::int32_t n = 0;
  for (Element* light : lights) {
    ++n;
    FWDynamicString nameText;
    Element_GetName(light, nameText);
    const std::string name = StdText(nameText);
    CINISection* section = nullptr;
    // Only the first light with a sun name takes the "Sun" section; later ones are saved as
    // ordinary lights.
    const bool sun = !sunChosen && IsSunLightName(name);
    if (sun) {
      section = FindSection("Sun");
      sunChosen = true;
    } else {
      section = DeclareLightSection(n);
    }
    if (!section) continue;
    section->SetFlags(kINISet);
    if (CINIEntry* id = section->FindEntry("TW_ID")) id->SetInteger(n);
    if (!sun) SetText(*section, "name", IBLSingleLineText(name));
    std::uint8_t argb[4] = {255, 255, 255, 255};
    // The bytes are alpha, red, green, blue. Without a colour value the light is saved as white.
    if (!MapOwnerChannelValue(light, kLightColourChannel, 0.0, ValueTypeColour, argb)) argb[1] = argb[2] = argb[3] = 255;
    if (CINIEntry* colour = IBLKey(*section, "color")) colour->SetColor(argb[1], argb[2], argb[3]);
    double intensity = 1;
    if (MapOwnerChannelValue(light, kLightIntensityChannel, 0.0, ValueTypeDouble, &intensity))
      SetReal(*section, "multi", intensity);
    double u = 0, v = 0;
    LightToUV(light, &u, &v);
    SetReal(*section, "u", u);
    SetReal(*section, "v", v);
    WriteLightElement(s, light);
  }
  return true;
}

bool WriteIBLPreset(CFileIBL& preset, const Atlas::FS_Locator& folder, const IBLSaveChoices& choices) {
  std::vector<Atlas::FS_Locator> copies;
  // The chunk stack is shared with whoever called. It may be reset after a failure only if no
  // chunk was open on entry, else the caller's open chunks would be lost too.
  const bool chunksFree = ChunkOpenDepth() == 0;
  try {
    const std::string name = LeafOf(folder);
    if (name.empty()) throw Atlas::FS_BadPathNameX();
    Atlas::FS_Locator parent = folder;
    parent.RemoveLeaf();
    parent.SetKind(0);
    Atlas::FS_MakeDirectories(parent);
    TemporaryFolder temporary(parent, name);
    // The preset gets a subfolder of its own inside the temporary one. That subfolder is what gets
    // renamed, so mkdtemp's owner-only permissions stay behind on the outer folder.
    const fs::path workPath = temporary.Root() / name;
    fs::create_directory(workPath);
    const Atlas::FS_Locator work(workPath.c_str());
    {
      Atlas::FS_Locator companion;
      FolderFileWithExtension(companion, work, ".twl");
      Atlas::Strm_FileStream s(companion, Atlas::kStrmWrite);
      ChunkBeginForm(s, kCompanionForm);
      if (CINIEntry* comment = preset.FindEntry("Header", "Comment")) comment->SetText(IBLSingleLineText(choices.comment));
      if (choices.icon && !preset.SaveIcon(*choices.icon, work)) {
        // The form chunk is still open at this return and the catch block is not reached, so the
        // stack is reset here. No image has been copied yet.
        if (chunksFree) ChunkResetStack();
        return false;
      }
      if (choices.saveMaps) {
        Atlas::FS_Locator textures;
        PresetTexturesFolder(textures);
        preset.WriteMaps(s, folder, choices.sharedTextures ? &textures : nullptr, work, copies);
      }
      preset.WriteLights(s);
      if (choices.saveGI) {
        WriteGIChannels(s);
        preset.WriteGISections();
      }
      ChunkEnd(s);
      s.Flush();
    }
    Atlas::FS_Locator text;
    FolderFileWithExtension(text, work, ".ibl");
    // The location points into the temporary folder for Write and is set to the final folder only
    // after the move.
    preset.SetLocation(text);
    preset.GroupImageSections();
    if (!preset.Write()) throw Atlas::FS_WriteErrorX();
    MoveIntoPlace(workPath, folder);
    FolderFileWithExtension(text, folder, ".ibl");
    preset.SetLocation(text);
    // The header is remembered only once the preset is in place, so a failed save does not change
    // what the next FillHeader starts from.
    RememberedIBLHeader().TakeValuesFrom(preset);
    return true;
  } catch (const std::exception& e) {
    if (chunksFree) ChunkResetStack();
    // These copies lie in the shared textures folder, which the removal of the temporary folder
    // does not touch.
    for (const Atlas::FS_Locator& copy : copies) Atlas::FS_DeleteFilePAC(copy);
    const auto* fsError = dynamic_cast<const Atlas::FS_Exception*>(&e);
    ShowWriteError(fsError ? fsError->Reason() : nullptr);
    return false;
  }
}

void SaveIBLPreset(const std::string& projectFileName) {
  Atlas::FS_Locator folder;
  if (!AskNewPresetFolder(folder, projectFileName)) return;
  const std::string name = LeafOf(folder);
  CFileIBL preset;
  // The sections must be declared first, since FillHeader does nothing without a "Header" section.
  preset.DeclareSections();
  preset.FillHeader(name, std::time(nullptr));
  IBLSaveChoices choices;
  IBLSaveDialogServices* dialogs = IBLSaveDialogs::Get();
  // Without an installed dialog the save counts as cancelled.
  if (!dialogs || !dialogs->RunSaveDialog(preset, name, choices)) return;
  WriteIBLPreset(preset, folder, choices);
}
