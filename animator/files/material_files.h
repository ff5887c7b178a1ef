#pragma once
// Material files ('AMML', ".mtr"): top-level FORMs, a preview 'PRVW', the
// surface 'MATR' and one 'MAPP' per map.  The readers here are the ones the
// materials palette uses to browse a library folder.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Atlas {
class FS_Locator;
class Strm_Stream;
struct ObjectNode;
}
class ImageBuffer;
struct Channel;
struct MapRecord;
struct MaterialRecord;
struct RotoscopeLayer;

// True when the file's top-level chunks hold a FORM 'MATR'; false without
// one or when reading fails.  A file that cannot be opened raises.
bool IsMaterialFile(const Atlas::FS_Locator& file);
// The image of the first top-level FORM 'PRVW', or none (no such FORM, a
// damaged one, or an error while reading).  A file that cannot be opened
// raises.
std::unique_ptr<ImageBuffer> ReadMaterialPreview(const Atlas::FS_Locator& file);

// What a write tells its caller: the failure's text, and how many maps were
// left out because their role stores no record (they would read back as
// channels without a map).
struct MaterialWriteReport {
  std::string error;
  std::int32_t mapsLeftOut = 0;
};

// Writes the surface FORM 'MATR' of the record with the channel folder (and
// its run), then one FORM 'MAPP' per map of the list with its channel folder
// found from `mapChannels` (only maps with bit 2 of `listMarks` with
// `selectedOnly`).  Bit 7 of a map's `mapFlags` is stored clear and kept in
// memory.  Answers the number of maps left out.  Stream errors pass on.
std::int32_t WriteMaterialForms(Atlas::Strm_Stream& s, const MaterialRecord* record, const Channel* surfaceFolder,
                                Atlas::ObjectNode* maps, Channel* mapChannels, bool selectedOnly);
// One FORM 'MAPP': the version, the map's record FORM (none for a role that
// stores no record) and the run of the channel of `mapChannels` whose id is
// the map's channel folder (nothing when the list holds none).  Stream
// errors pass on.
void WriteMapForm(Atlas::Strm_Stream& s, MapRecord& map, Channel* mapChannels);
// A material file through the safe save: the preview (when it is a 32-bit
// image), the surface and the maps.  False when the save failed; the old
// file is then left as it was and `report` gets the failure's text.
bool WriteMaterialFile(const MaterialRecord& record, const Atlas::FS_Locator& file, const Channel* surfaceFolder,
                       Atlas::ObjectNode* maps, Channel* mapChannels, const ImageBuffer* preview,
                       MaterialWriteReport* report = nullptr);

// Reads the top-level chunks to the stream's end: a FORM 'MATR' into the
// record (when given) with its channels appended to `surfaceChannels`, each
// FORM 'MAPP' (when `maps` is given) appended to the end of `maps` with its
// channels appended to `mapChannels`; others are skipped.  False when an
// error or a cancel ended the reading, or a record was asked for and the
// stream holds none; what was read so far stays in the record and the lists.
bool ReadMaterialForms(MaterialRecord* record, Atlas::Strm_Stream& s, Channel** surfaceChannels,
                       Atlas::ObjectNode** maps, Channel** mapChannels);

enum class MaterialReadResult {
  kFailed,       // an error ended the reading; what was read stays
  kRead,         // the surface and its maps
  kSurfaceOnly,  // the maps' images were not found, or every map was
                 // removed: the maps and every channel read were dropped,
                 // the surface record kept
};
// Locates the images of maps read from a material file relative to it; a
// map the user removes leaves the list (`maps` is its new head).  False
// when they cannot be found or the user cancels.
using MaterialMapImageResolver = std::function<bool(Atlas::ObjectNode*& maps, const Atlas::FS_Locator& file)>;
// Resets the record (when given) with MaterialInit and reads the file with
// ReadMaterialForms; once maps were read they go through `resolve` (when
// given).  A file that cannot be opened raises.
MaterialReadResult ReadMaterialFile(MaterialRecord* record, const Atlas::FS_Locator& file, Channel** surfaceChannels,
                                    Atlas::ObjectNode** maps, Channel** mapChannels,
                                    const MaterialMapImageResolver& resolve = {});

// Clipboard images ('TWMA', 'TWMP', 'TWRS'): the same top-level FORMs as a
// material file, built and read in memory.  The channels of the surface and
// of the maps share one list.
using MaterialBytes = std::vector<std::uint8_t>;
// FORM 'MATR' of the record with the list's folder 2000, then every map.
// Nothing when writing fails.  `mapsLeftOut` as in MaterialWriteReport.
std::optional<MaterialBytes> MaterialToBytes(const MaterialRecord& record, Channel* channels, Atlas::ObjectNode* maps,
                                             std::int32_t* mapsLeftOut = nullptr);
// Every map with bit 2 of `listMarks`, with its channels.
std::optional<MaterialBytes> MapsToBytes(Atlas::ObjectNode* maps, Channel* channels,
                                         std::int32_t* mapsLeftOut = nullptr);
// As ReadMaterialFile, over bytes of outside origin; `resolve` is given no
// file.
MaterialReadResult MaterialFromBytes(const std::uint8_t* bytes, std::size_t size, MaterialRecord& record,
                                     Channel** channels, Atlas::ObjectNode** maps,
                                     const MaterialMapImageResolver& resolve = {});
MaterialReadResult MapsFromBytes(const std::uint8_t* bytes, std::size_t size, Atlas::ObjectNode** maps,
                                 Channel** channels, const MaterialMapImageResolver& resolve = {});
// Every top-level FORM 'ROTO' ('vers', FORM 'roto' layers, FORM 'chnl'
// channels), the layers appended to `layers` (they belong to no camera yet).
// False when the bytes are damaged; what was read stays.
bool RotoFromBytes(const std::uint8_t* bytes, std::size_t size, RotoscopeLayer** layers, Channel** channels);
