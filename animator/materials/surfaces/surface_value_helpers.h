#pragma once
// Small value conversions the material and texture dialogs share.
#include <cstdint>

// Floats byte / 255 of the first three bytes; the four-value form adds the
// fourth byte.
void ColorBytesToVec3(const std::uint8_t bytes[4], float out[3]);
void ColorBytesToFloat4(const std::uint8_t bytes[4], float out[4]);
// A three-state switch in two bits of a word: state 0 clears both, 1 sets
// the first, 2 sets the second; other states change nothing.
void SetTriStateBits(std::int32_t state, int firstBit, std::uint32_t* word);
// The curve shapes of the material dialog's curve controls.
float ShapeCurveA(double a, double b);
float ShapeCurveB(double a, double b);
float ShapeCurveC(double a, double b);

struct FWRect;
// All four sides equal.
bool RectsEqual(const FWRect& a, const FWRect& b);

struct MapRecord;
namespace Atlas {
struct ObjectNode;
}
namespace VideoImage {
class Vid_FileLocator;
}
// A map before this one in its list (towards the head) holds the same image
// file with the same crop; false when this map names no image file.  The
// memory estimate counts a shared image once.
bool FindMapSharingImage(const MapRecord* map, const VideoImage::Vid_FileLocator& image, const FWRect& crop);
// The map is a reflection map of projection 4 or 5 and the list from the
// position on holds another reflection map of that projection: an element
// takes one such map of each.
bool FindMapOfSameRole(const Atlas::ObjectNode* position, const MapRecord& map);
