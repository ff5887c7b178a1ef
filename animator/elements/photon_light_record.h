#pragma once
// The summary of one light's photon setup that heads every photon-map file
// (chunk 'LGHT', written by the renderer), built here from a light as well
// so that a file can be checked against the light before it is reused.
#include <cstdint>
#include <string>
#include <vector>

namespace Atlas {
class FS_Locator;
class Strm_Stream;
}  // namespace Atlas
struct Element;

struct PhotonLightRecord {
  std::int32_t type = 0;  // 0 radial, 1 infinite, 2 spot, 3 area
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::int32_t photons = 0;
  std::uint32_t flags = 0;
  std::int32_t bounces = 0;
  float energyBias = 0;
  float areaSize[2] = {0, 0};
  float areaFalloff[2] = {0, 0};
  float cosInner = 0, cosOuter = 0;
  float softRadius = 0;
  float segmentLength = 0;
  // The renderer reads this word of 'BAKE' as its edge subdivision maximum;
  // the program keeps `PhotonBakeSettings::segmentsCount` in it.
  std::uint32_t segmentsCount = 0;
  float lookupRadius = 0, lookupRadius2 = 0;
  float parallelSize[2] = {0, 0};

  PhotonLightRecord() = default;
  // True for a valid 'LGHT' chunk at the stream's position; the stream is
  // left after its end marker.  A sub-chunk whose size is not its id's
  // payload, or that runs past the stream, makes the record invalid; read
  // errors raise the stream's exceptions.
  bool Read(Atlas::Strm_Stream& s);
  // The chunk as the renderer writes it (non-finite floats as 0).
  void Write(Atlas::Strm_Stream& s) const;
  void FromLight(Element* light);
};

// Every element differs by at most 0.0001.
bool PhotonLightRecord_MatricesMatch(const double a[16], const double b[16]);
// A radial or spot light with traced shadows whose shadow flag word has
// bit 1 set.
bool LightUsesSoftRadius(const Element* light);

// The items of a comparison of a file's record with a light's, in order.
struct PhotonCompareList {
  struct Item {
    bool match;
    std::string label;
  };
  std::vector<Item> items;
  std::int32_t matches = 0;
  void Add(bool match, const char* label);
  bool AllMatch() const { return matches == std::int32_t(items.size()); }
};
PhotonCompareList PhotonLightRecord_Compare(Element* light, const PhotonLightRecord& file,
                                            const PhotonLightRecord& now);

// True to go on with the file: it cannot be read as valid, it fits the
// light, or the user takes it anyway from warning 429.
bool ComparePhotonMapWithLight(Element* light, const Atlas::FS_Locator& file);
// The warning itself: true for OK.
bool RunPhotonCompareWarning(const PhotonCompareList& list);
