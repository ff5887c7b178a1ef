/*
 * Turns a map's type, role and projection into an entry of one string list, and builds the map's
 * description from that name. The description fills a pattern from the same list, with the file's
 * display name added when the map carries image files and names one.
 */
#include "animator/materials/maps/map_record_names.h"

#include "animator/materials/maps/map_record_life.h"
#include "animator/scene/map_record.h"
#include "base/string_lists.h"
#include "base/substitute_params.h"

namespace {

constexpr int kMapNames = 25510;
// The first two entries are patterns with places for parameters, the third a name in its own
// right.
constexpr std::int16_t kDescribeType = 1, kDescribeTypeAndFile = 2, kUnknownType = 3;

// Spelled out because the entries follow no fixed offset: type 9 gives 17 and type 10 gives 16.
// Types not listed, such as 11, get the unknown name.
std::int16_t TextureMapEntry(std::int16_t mapType) {
  switch (mapType) {
    case 1: return 9;
    case 2: return 10;
    case 5: return 12;
    case 6: return 13;
    case 7: return 14;
    case 8: return 15;
    case 9: return 17;
    case 10: return 16;
    case 12: return 5;
    case 13: return 18;
    case 14: return 19;
    case 15: return 20;
    case 17: return 21;
    case 24: return 28;
    default: return kUnknownType;
  }
}

}  // namespace

std::int16_t MapTypeNameEntry(std::int16_t mapType, std::int16_t role, std::int16_t projection) {
  switch (role) {
    case 1: return TextureMapEntry(mapType);
    case 2:
      // Types 18 to 23 become entries 22 to 27. They are tested before the projection, so type 18
      // with projection 4 gives 22, not 6.
      if (mapType >= 18 && mapType <= 23) return std::int16_t(mapType + 4);
      return projection == 4 ? 6 : projection == 5 ? 7 : 4;
    case 3: return 8;
    default: return kUnknownType;
  }
}

void MapTypeName(FWString& out, std::int16_t mapType, std::int16_t role, std::int16_t projection) {
  GetIndStringToFWString(out, kMapNames, MapTypeNameEntry(mapType, role, projection));
}

void MapRecordTypeName(FWString& out, const MapRecord* map) {
  if (!map) {
    GetIndStringToFWString(out, kMapNames, kUnknownType);
    return;
  }
  MapTypeName(out, map->mapType, map->role, map->projection);
}

void MapRecordDescribe(FWString& out, const MapRecord* map) {
  FWStr<255> type;
  MapRecordTypeName(type, map);
  if (map && MapRecordHasImageFiles(*map) && !map->imageFile.Locator().IsEmpty()) {
    // The display name resolves the numbering, which the map keeps as it is.
    VideoImage::Vid_FileLocator image = map->imageFile;
    FWStr<255> file;
    image.GetDisplayName(file);
    GetIndStringToFWString(out, kMapNames, kDescribeTypeAndFile);
    // The parameters go in as type, then file, the order the list's pattern has to expect.
    FWSubstituteParams(out, {&type, &file});
    return;
  }
  GetIndStringToFWString(out, kMapNames, kDescribeType);
  FWSubstituteParams(out, {&type});
}
