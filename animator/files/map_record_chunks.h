#pragma once
// Texture map records in project and object files: one FORM per map whose
// type says the holder ('txtr'/'rflc'/'txtp' in element FORMs, 'MAPT'/'MAPR'/
// 'MAPA' in object files) and whose body carries its own 'vers', so that it
// is decoded by the version it was written with.
#include <cstdint>
#include <vector>

#include "base/fourcc.h"
#include "base/motion_record.h"

namespace Atlas {
class Strm_Stream;
}
struct Element;
struct MovieSequence;
struct MapRecord;
struct MapHDRSettings;
struct MapBounds;

constexpr std::int32_t kMapRecordVersion = 4500;
// The requested kind of a camera's maps: a texture map with the pyramid
// projection.
constexpr std::int32_t kRequestCameraMap = 10000;

// The FORM type of a map of `kind` (1, 2, 3) in element FORMs and in object
// files; 0 for a kind that is not stored.
Atlas::FourCC ElementMapFormType(std::int32_t kind);
Atlas::FourCC ObjectMapFormType(std::int32_t kind);
// The kind a map FORM type of object files stores; 0 for another type.
std::int32_t ObjectMapKind(Atlas::FourCC formType);

void WriteMapRecord(Atlas::Strm_Stream& s, Atlas::FourCC formType, const MapRecord& map);
// A new map (the caller owns it) from a map FORM body of `size` bytes;
// `owner` may be null.  Damage frees the partly read map and passes on.
MapRecord* ReadMapRecord(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t requestedKind, Element* owner,
                                std::int32_t fileVersion);

// Every map of kind 1, 2 or 3 of the element, in list order.
void WriteElementTextureMaps(Atlas::Strm_Stream& s, const Element* element);
// The same maps as object file FORMs.
void WriteObjectTextureMaps(Atlas::Strm_Stream& s, const Element* element);
// Appends a map to the end of the element's list.
void AppendTextureMap(Element* element, MapRecord* map);
// The whole-image step a 'cro2' chunk leaves on a map, done once its image
// is found: the image's bounds become the map's image and crop rectangles
// (an empty crop shows nothing).  False, the map unchanged, while the image
// cannot be read.  Fitting the map to its owner is the materials' part
// (MapImportApplyImage).
bool MapImportReadImageBounds(MapRecord& map);
// Reads one map FORM of an element and appends it; the map read, or null.
MapRecord* ReadElementMapForm(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t requestedKind,
                                     Element* element, std::int32_t fileVersion);

// Maps read before their owner exists: freed unless handed over.
class PendingMaps {
 public:
  PendingMaps() = default;
  PendingMaps(const PendingMaps&) = delete;
  PendingMaps& operator=(const PendingMaps&) = delete;
  ~PendingMaps();
  // Reads a map FORM of an object file as of the current map version.
  void Read(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t requestedKind);
  // Appends every map read, in order, to the element's list.
  void HandTo(Element* owner);
  const std::vector<MapRecord*>& Maps() const { return maps_; }

 private:
  std::vector<MapRecord*> maps_;
};

// The body of a map's FORM 'hdri': the version, the two range ends and,
// from version 2, the tone block.  A version-1 body gives the default
// tone; what was read is always version 2 afterwards.
void MapHDRSettingsRead(MapHDRSettings& settings, Atlas::Strm_Stream& s, std::uint32_t size);
void MapHDRSettingsWrite(const MapHDRSettings& settings, Atlas::Strm_Stream& s);
// The body of FORM 'tcst': six reals; direction 0 reads, skipping what
// follows them in a larger chunk, 1 writes.
void MapBoundsTransfer(MapBounds& bounds, Atlas::Strm_Stream& s, int direction, std::uint32_t size);

// FORM 'mapg': the projection code and its parameters.
void WriteMapProjection(const MapRecord& map, Atlas::Strm_Stream& s);
void ReadMapProjection(Atlas::Strm_Stream& s, MapRecord& map, std::uint32_t size);
// FORM 'chan': how the map is bound to its owner's channels.
void WriteMapChannelBinding(Atlas::Strm_Stream& s, const MapRecord& map);
void ReadMapChannelBinding(Atlas::Strm_Stream& s, MapRecord& map, std::uint32_t size);
// The 24-byte sequence chunk.
void WriteMapSequence(Atlas::Strm_Stream& s, Atlas::FourCC id, const MovieSequence& sequence);
void ReadMapSequence(Atlas::Strm_Stream& s, MovieSequence& sequence);
// A sequence timing record in the same 24 bytes: first step, steps used, end
// mode and rate (the step total is the source's, counted again).
void WriteTimingSequence(Atlas::Strm_Stream& s, Atlas::FourCC id, const Atlas::MotionRecord& timing);
void ReadTimingSequence(Atlas::Strm_Stream& s, Atlas::MotionRecord& timing);
