/*
 * Declares the schema of a preset file, decides what happens on read problems and unknown section
 * names, and carries values from image sections to the scene's maps. DeclareSections has to run
 * before a read, because CreateSection makes numbered image sections by copying the declared ones.
 * Afterwards IBLKey finds a key by the kind of its section, and ApplyImageSection uses it to set
 * up a map. The index of an image kind, 0 to 5, links section names, map types and dialogs.
 */
#include "animator/materials/ibl/ibl_file.h"

#include <cmath>
#include <deque>
#include <exception>
#include <iterator>

#include "animator/feedback/user_feedback_services.h"
#include "animator/materials/ibl/ibl_records.h"
#include "animator/materials/ibl/ini/ini_text.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_files.h"
#include "animator/media/vid_file_info.h"
#include "animator/media/vid_load_image.h"
#include "animator/media/vid_write_png.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/map_record.h"
#include "base/fw_string.h"
#include "framework/draw/image_buffer.h"
#include "base/string_lists.h"

namespace {

constexpr int kProblemList = 21214;

// The third member is the key's default text; null gives none, while the keys in
// RememberedIBLHeader show some with one.
constexpr INIKeyDescriptor kHeaderKeys[] = {
    {"ICOfile", kINIQuotedText, nullptr}, {"Name", kINIQuotedText, nullptr},    {"Author", kINIQuotedText, nullptr},
    {"Location", kINIQuotedText, nullptr}, {"Comment", kINIQuotedText, nullptr}, {"GEOlat", kINIReal, nullptr},
    {"GEOlong", kINIReal, nullptr},        {"Link", kINIQuotedText, nullptr},    {"Date", kINIQuotedText, nullptr},
    {"Time", kINIQuotedText, nullptr},     {"Height", kINIReal, nullptr},        {"North", kINIReal, nullptr},
};
// P has to be a string literal, since it is joined with each suffix at compile time: "BG" gives
// BGfile, BGmap, BGu, BGv and BGheight. IBLKey builds the same names at run time from kPrefixes,
// so the two have to agree.
#define IBL_PLACED_KEYS(P)                                                                                       \
  {P "file", kINIQuotedText, nullptr}, {P "map", kINIInteger, nullptr}, {P "u", kINIReal, nullptr},              \
      {P "v", kINIReal, nullptr}, {P "height", kINIInteger, nullptr}
constexpr INIKeyDescriptor kBackgroundKeys[] = {IBL_PLACED_KEYS("BG"), {"TW_ID", kINIInteger, nullptr}};
constexpr INIKeyDescriptor kForegroundKeys[] = {IBL_PLACED_KEYS("FG"), {"TW_ID", kINIInteger, nullptr}};
constexpr INIKeyDescriptor kEnvironmentKeys[] = {IBL_PLACED_KEYS("EV"), {"EVmulti", kINIReal, nullptr},
                                                 {"EVgamma", kINIReal, nullptr}, {"TW_ID", kINIInteger, nullptr}};
constexpr INIKeyDescriptor kReflectionKeys[] = {IBL_PLACED_KEYS("REF"), {"REFmulti", kINIReal, nullptr},
                                                {"REFgamma", kINIReal, nullptr}, {"TW_ID", kINIInteger, nullptr}};
#undef IBL_PLACED_KEYS
constexpr INIKeyDescriptor kSunKeys[] = {
    {"SUNcolor", kINIColor, nullptr}, {"SUNmulti", kINIReal, nullptr}, {"SUNu", kINIReal, nullptr},
    {"SUNv", kINIReal, nullptr},      {"TW_ID", kINIInteger, nullptr},
};
// ibl_gi_settings.cpp looks the GI keys up by name alone, without their section, so a name has to
// be unique over the four GI tables: "Samples Color" here, "Color" in the sky table.
constexpr INIKeyDescriptor kGIGeneralKeys[] = {
    {"GI Enabled", kINISwitch, nullptr},      {"Ray Count", kINIInteger, nullptr},
    {"Secondary", kINIQuotedText, nullptr},   {"Cone Angle", kINIReal, nullptr},
    {"Sample Area", kINIQuotedText, nullptr}, {"Angle Tolerance", kINIReal, nullptr},
    {"Color Tolerance", kINIReal, nullptr},   {"Details Factor", kINIReal, nullptr},
    {"Show Samples", kINISwitch, nullptr},    {"Samples Color", kINIColor, nullptr},
};
constexpr INIKeyDescriptor kGISkyKeys[] = {
    {"Sky Enabled", kINISwitch, nullptr},      {"Intensity", kINIReal, nullptr},
    {"Color From", kINIQuotedText, nullptr},   {"Color", kINIColor, nullptr},
    {"Distance Enabled", kINISwitch, nullptr}, {"Distance Amount", kINIReal, nullptr},
};
constexpr INIKeyDescriptor kGIReverseKeys[] = {
    {"Reverse Enabled", kINISwitch, nullptr}, {"Accuracy", kINIReal, nullptr},   {"Diffuse Bias", kINIReal, nullptr},
    {"Luminance Bias", kINIReal, nullptr},    {"Saturation", kINIReal, nullptr},
};
constexpr INIKeyDescriptor kGIGlossyKeys[] = {
    {"Glossy Enabled", kINISwitch, nullptr}, {"Rays", kINIInteger, nullptr},     {"Amount Sky", kINIReal, nullptr},
    {"Amount Rev.", kINIReal, nullptr},      {"Angle Bias", kINIReal, nullptr},
};
// Used by both DeclareLightSection and CreateSection, so a light read from a file and one made by
// the program have the same six keys.
constexpr INIKeyDescriptor kLightKeys[] = {
    {"LIGHTname", kINIQuotedText, nullptr}, {"LIGHTcolor", kINIColor, nullptr}, {"LIGHTmulti", kINIReal, nullptr},
    {"LIGHTu", kINIReal, nullptr},          {"LIGHTv", kINIReal, nullptr},      {"TW_ID", kINIInteger, nullptr},
};

struct SchemaRow {
  const char* section;
  const INIKeyDescriptor* keys;
  std::int32_t count;
};
template <std::size_t N>
constexpr SchemaRow Row(const char* section, const INIKeyDescriptor (&keys)[N]) {
  return {section, keys, std::int32_t(N)};
}
// The spelling "Enviroment" has to agree between this table, kImageKinds, kPrefixes and the
// lookups by name; a change in one place would leave the section unfound.
const SchemaRow kSchema[] = {
    Row("Header", kHeaderKeys),
    Row("Background", kBackgroundKeys),
    Row("TW Foreground", kForegroundKeys),
    Row("Enviroment", kEnvironmentKeys),
    Row("Reflection", kReflectionKeys),
    Row("TW Refraction", kReflectionKeys),
    Row("TW World Bitmap Reflection", kReflectionKeys),
    Row("Sun", kSunKeys),
    Row("TW_GI General Options", kGIGeneralKeys),
    Row("TW_GI Sky Light Options", kGISkyKeys),
    Row("TW_GI Reverse Illumination Options", kGIReverseKeys),
    Row("TW_GI Glossy Options", kGIGlossyKeys),
};

struct ImageKindRow {
  const char* section;
  std::int16_t mapType;
};
// The rows stand in the order of IBLImageKind, because the enum value is the index: row 4 is
// kIBLEnvironment with map type 18.
constexpr ImageKindRow kImageKinds[kIBLImageKindCount] = {
    {"Background", 21}, {"TW Foreground", 22}, {"Reflection", 20},
    {"TW Refraction", 19}, {"Enviroment", 18}, {"TW World Bitmap Reflection", 11},
};

struct PrefixRow {
  const char* section;
  const char* prefix;
};
constexpr PrefixRow kPrefixes[] = {
    {"Background", "BG"},   {"TW Foreground", "FG"},  {"Enviroment", "EV"},
    {"Reflection", "REF"},  {"TW Refraction", "REF"}, {"TW World Bitmap Reflection", "REF"},
    {"Sun", "SUN"},         {"Light", "LIGHT"},
};

struct MapCodeRow {
  std::int32_t code;
  std::int16_t projection;
  std::int32_t icon;
};
// Each code and each projection occurs once, so a listed pair converts both ways: code 4 gives
// projection 1, and projection 1 gives code 4.
constexpr MapCodeRow kMapCodes[] = {
    {1, 3, 750}, {2, 2, 751}, {3, 8, 755}, {4, 1, 753}, {200, 7, 756}, {201, 1000, 754}, {202, 1001, 757}, {203, 9, 752},
};

// The message of a read problem; 0 for the problems presets allow.
int ProblemMessage(std::int32_t code) {
  switch (code) {
    case kINIKeyBeforeSection: return 1;
    case kINISectionTwice: return 2;
    case kININoEquals: return 3;
    case kINIBadValue: return 4;
    case kINIKeyTwice: return 5;
    case kINILineTooLong: return 8;
    default: return 0;
  }
}

}  // namespace

// Returning true stops the read. With a limit of 3 the first two counted problems pass and the
// third stops it. With 0 each counted problem asks the user, and without a feedback service the
// first one stops the read.
bool CFileIBL::OnError(std::int32_t code) {
  if (errorLimit < 0) return false;
  const int message = ProblemMessage(code);
  if (message == 0) return false;
  ++errorCount;
  if (errorLimit > 0) return errorCount >= errorLimit;
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return true;
  FWDynamicString text, line;
  GetIndStringToFWString(text, kProblemList, message);
  line = FormatC("%ld", long(LineNumber())).c_str();
  text.SubstituteParam(line, 0);
  switch (feedback->AskOkCancelAll(text)) {
    case kProblemGoOn: return false;
    // The negative limit ends both the questions and the counting. It is a member, so it also
    // holds for later reads with this object until it is set again.
    case kProblemGoOnAll: errorLimit = -1; return false;
    default: return true;
  }
}

CINISection* CFileIBL::CreateSection(const std::string& name) {
  if (StartsWith(name, "Light", true)) return DeclareSection(name, kLightKeys, std::int32_t(std::size(kLightKeys)));
  // "Background2" gets a copy of the declared "Background" under its own name. The result is null
  // for a name of no known kind, or when the kind has not been declared yet.
  for (const ImageKindRow& kind : kImageKinds) {
    if (!StartsWith(name, kind.section, true)) continue;
    CINISection* declared = FindSection(kind.section);
    return declared ? AppendSectionCopy(*declared, name.c_str()) : nullptr;
  }
  return nullptr;
}

void CFileIBL::DeclareSections() {
  Clear();
  for (const SchemaRow& row : kSchema) DeclareSection(row.section, row.keys, row.count);
}

CINISection* CFileIBL::DeclareLightSection(std::int32_t n) {
  return DeclareSection("Light" + FormatC("%ld", long(n)), kLightKeys, std::int32_t(std::size(kLightKeys)));
}

// Background, Light1, Background2, Sun becomes Background, Background2, Light1, Sun: the first
// section of a kind fixes the place, and the order within the kind stays. The sections are moved
// into a new deque, so pointers to sections taken before the call must not be used after it.
void CFileIBL::GroupImageSections() {
  std::deque<CINISection>& sections = Sections();
  std::vector<bool> taken(sections.size(), false);
  std::deque<CINISection> ordered;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (taken[i]) continue;
    taken[i] = true;
    ordered.push_back(std::move(sections[i]));
    // The name comes from the new place, as sections[i] has just been moved from.
    const std::int32_t kind = ImageSectionIndex(ordered.back().Name());
    if (kind < 0) continue;
    for (std::size_t j = i + 1; j < sections.size(); ++j) {
      if (taken[j] || ImageSectionIndex(sections[j].Name()) != kind) continue;
      taken[j] = true;
      ordered.push_back(std::move(sections[j]));
    }
  }
  sections = std::move(ordered);
}

std::string CFileIBL::PresetName() {
  const CINIEntry* name = FindEntry("Header", "Name");
  return name && name->HasValue() ? name->Text() : "<Unknown>";
}

std::unique_ptr<ImageBuffer> CFileIBL::LoadIcon() {
  const CINIEntry* icon = FindEntry("Header", "ICOfile");
  if (!icon || !icon->HasValue()) return nullptr;
  // Only a name in the preset's own folder: a preset from elsewhere must not
  // reach files outside it.
  const std::string leaf = TextAfterLast(TextAfterLast(icon->Text(), '/'), '\\');
  // These names survive the cut above but stand for the folder itself or its parent, not for a
  // file.
  if (leaf.empty() || leaf == "." || leaf == "..") return nullptr;
  try {
    Atlas::FS_Locator file;
    FolderLocation(file);
    file.Append(leaf.c_str());
    FWRect bounds;
    if (!VideoImage::Vid_GetLocatorInfo(file, &bounds, nullptr, nullptr, nullptr, nullptr, nullptr)) return nullptr;
    // An icon is a small picture: a file that claims a large one (whatever
    // its bytes hold) is not read, so its size is never allocated.
    if (bounds.Width() > kIBLIconSideLimit || bounds.Height() > kIBLIconSideLimit) return nullptr;
    std::unique_ptr<ImageBuffer> image;
    if (!VideoImage::Vid_LoadImageBuffer(file, 0, bounds, nullptr, image)) return nullptr;
    return image;
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool CFileIBL::SaveIcon(const ImageBuffer& icon, const Atlas::FS_Locator& folder) {
  const FWDynamicString& folderName = folder.Leaf();
  const std::string name = std::string(folderName.Data(), folderName.Length()) + "_Icon.png";
  // The header gets the bare name, the form LoadIcon looks for beside the preset. It is set before
  // the write and stays when that fails. A folder "Dusk" gives Dusk_Icon.png.
  if (CINIEntry* entry = FindEntry("Header", "ICOfile")) entry->SetText(name);
  Atlas::FS_Locator file = folder;
  file.Append(name.c_str());
  FWDynamicString error;
  if (VideoImage::WritePNG(icon, file, &error)) return true;
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kAlertStop, error);
  return false;
}

namespace {

// The real of the entry when it has a value, else the fallback.
double RealOr(const CINIEntry* entry, double fallback) {
  return entry && entry->HasValue() ? entry->Real() : fallback;
}

}  // namespace

void CFileIBL::ApplyImageSection(IBLMapEntry& entry) {
  if (!entry.map || !entry.section) return;
  MapRecord& map = *entry.map;
  CINISection& section = *entry.section;
  MapRecordSetFileRef(map, entry.imageFile);
  if (const CINIEntry* code = IBLKey(section, "map"); code && code->HasValue()) {
    const std::int16_t projection = MapCodeToProjection(entry.MapCode());
    if (projection != map.projection) {
      try {
        // The order matters: the old channels are deleted while map.projection still holds the old
        // code, and the new ones are added once it holds the new code.
        MapRecordDeleteProjectionChannels(map, false);
        map.projection = projection;
        MapRecordAddProjectionChannels(map, false);
      } catch (...) {
        // The map keeps the new projection without the channels that failed.
        map.projection = projection;
      }
    }
  }
  // Only the environment and the reflection-like sections declare this key, so a background or
  // foreground keeps its map's opacity.
  if (const CINIEntry* multi = IBLKey(section, "multi"); multi && multi->HasValue()) {
    if (multi->Real() != MapRecordGetOpacity(map)) MapRecordSetOpacity(map, multi->Real());
  }
  // u, v and North are fractions of a full turn, and a missing one counts as 0. With North 0.25, u
  // 0.5 and v 0.1 the map gets 270 degrees horizontally and 36 vertically. North comes from the
  // header, so it turns every image of the preset alike.
  const double u = RealOr(IBLKey(section, "u"), 0), v = RealOr(IBLKey(section, "v"), 0);
  const double north = RealOr(FindEntry("Header", "North"), 0);
  const double horizontal = (north + u) * 360, vertical = v * 360;
  double oldVertical = 0, oldHorizontal = 0;
  MapRecordGetAngles(map, &oldVertical, &oldHorizontal);
  constexpr double kAngleStep = 0.00001;
  const bool turnV = std::fabs(vertical - oldVertical) >= kAngleStep;
  const bool turnH = std::fabs(horizontal - oldHorizontal) >= kAngleStep;
  // An angle within 0.00001 degrees of the map's own is passed as null, and when both are that
  // close no call is made, so rounding alone causes no edit.
  if (turnV || turnH) MapRecordSetAngles(map, turnV ? &vertical : nullptr, turnH ? &horizontal : nullptr);
}

// The first row whose name begins the section's name decides the prefix: "Light2" with "u" looks
// up LIGHTu. The result is null for a section of no listed kind.
CINIEntry* IBLKey(CINISection& section, const std::string& suffix) {
  for (const PrefixRow& row : kPrefixes)
    if (StartsWith(section.Name(), row.section, true)) return section.FindEntry(row.prefix + suffix);
  return nullptr;
}

const char* ImageKindSectionName(std::int32_t kind) {
  return kind >= 0 && kind < kIBLImageKindCount ? kImageKinds[kind].section : "";
}

std::int16_t ImageKindMapType(std::int32_t kind) {
  return kind >= 0 && kind < kIBLImageKindCount ? kImageKinds[kind].mapType : 0;
}

// Matching only the start lets numbered copies share a kind: "Background2" gives 0, while "Light1"
// gives -1.
std::int32_t ImageSectionIndex(const std::string& name) {
  for (std::int32_t i = 0; i < kIBLImageKindCount; ++i)
    if (StartsWith(name, kImageKinds[i].section, true)) return i;
  return -1;
}

std::int32_t MapTypeIndex(std::int16_t mapType) {
  for (std::int32_t i = 0; i < kIBLImageKindCount; ++i)
    if (kImageKinds[i].mapType == mapType) return i;
  return -1;
}

// Null gives -1, which RefreshImageKindDialogs ignores, so RefreshMapRecordDialogs accepts a null
// map.
std::int32_t MapRecordImageIndex(const MapRecord* map) { return map ? MapTypeIndex(map->mapType) : -1; }

void RefreshImageKindDialogs(std::int32_t index) {
  constexpr std::int32_t kCameraDialog = 400, kWorldDialog = 409, kGIDialog = 425;
  std::int32_t dialog = 0;
  switch (index) {
    case kIBLBackground: case kIBLForeground: dialog = kCameraDialog; break;
    case kIBLEnvironment: dialog = kGIDialog; break;
    case kIBLReflection: case kIBLRefraction: case kIBLWorldReflection: dialog = kWorldDialog; break;
    default: return;
  }
  // The dialogs stand above the maps: they hear of it through the change queue.
  Element_PostChange(kChangeRefreshDialog, ChangeNumber(dialog), 0x7ffff0ff);
}

void RefreshMapRecordDialogs(const MapRecord* map) { RefreshImageKindDialogs(MapRecordImageIndex(map)); }

// An unlisted code gives projection 3, the same as code 1.
std::int16_t MapCodeToProjection(std::int32_t code) {
  for (const MapCodeRow& row : kMapCodes)
    if (row.code == code) return row.projection;
  return 3;
}

std::int32_t ProjectionToMapCode(std::int16_t projection) {
  for (const MapCodeRow& row : kMapCodes)
    if (row.projection == projection) return row.code;
  return 3;
}

// An unlisted code gets the icon of code 1, in step with MapCodeToProjection.
std::int32_t MapCodeIcon(std::int32_t code) {
  for (const MapCodeRow& row : kMapCodes)
    if (row.code == code) return row.icon;
  return 750;
}

// Built on the first call and returned by reference, so what one caller sets the next one reads.
// Its keys are a subset of kHeaderKeys under the same names.
CFileIBL& RememberedIBLHeader() {
  static CFileIBL header = [] {
    static constexpr INIKeyDescriptor kRememberedKeys[] = {
        {"Author", kINIQuotedText, nullptr}, {"Location", kINIQuotedText, nullptr}, {"GEOlat", kINIReal, "34.1"},
        {"GEOlong", kINIReal, "-118.34"},    {"Link", kINIQuotedText, "http://"},   {"Height", kINIReal, "0.2"},
    };
    CFileIBL h;
    // Every key counts as having a value, the unquoted link too.
    h.DeclareSection("Header", kRememberedKeys, std::int32_t(std::size(kRememberedKeys)))->SetFlags(kINISet);
    return h;
  }();
  return header;
}
