#pragma once
// The texture map record (object kind 12) that cameras, lights, groups,
// worlds, materials, effectors, lighting stages and group map entries keep
// in their map lists, with the records it is built from.  Maps are made and
// freed by the materials services (MapRecordCreateDefault,
// MapRecordListFree) as records of this layout.  The map's two
// sub-records (its texture primitive and the record beside it) belong to the
// map code and carry themselves.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/scene/own_transfer_record.h"
#include "animator/media/vid_file_locator.h"
#include "base/byte_block.h"
#include "base/fw_rect.h"
#include "base/object_list.h"
#include "base/pstring_ring.h"
#include "base/service_slot.h"

struct Element;
namespace Atlas {
class Strm_Stream;
}

// A small record of three words, a value and a word (a light's field 43, a
// map's field 340).
struct WordRecord {
  std::int32_t words[3] = {};
  double value = 0;
  std::int32_t last = 0;
};

struct MovieSequence {
  std::int32_t words[3] = {};
  double rate = 0;
  std::int32_t last = 0;
};

// The image options of a lighting stage ('mapp').
struct ImageOptions {
  std::uint8_t on = 0;
  VideoImage::Vid_FileLocator image;
  std::int32_t flag = 0;
  std::int32_t wrap = 0;
  FWRect rects[2];
  double blur = 0;
  std::int32_t samples = 0;
  MovieSequence sequence;
};

// One parameter of a shader map; its value fields by type.
struct ProcedureParameter {
  std::int32_t id = 0;
  std::uint32_t type = 0;  // four-character code
  std::int32_t value = 0;
  PStr name[256] = {};
  std::uint8_t bytes[8] = {};    // 'ARGB', 'CRGB'
  std::uint8_t truths[2] = {};   // 'BOOL'
  std::int32_t words[5] = {};    // 'POPU' (three), 'SINT', 'UINT'
  float reals[5] = {};           // 'REAL', 'UREL'
  std::unique_ptr<OwnTransferRecord> custom;  // 'CUST': the plug-in's data
};

struct ProcedureParameters {
  std::int32_t head[2] = {};
  std::vector<ProcedureParameter> parameters;
};

// The projection block; which members count follows the map's projection
// code.
struct ProjectionParameters {
  std::int32_t lead = 0;
  std::int32_t words[4] = {};
  double doubles[9] = {};
  std::int16_t shortValue = 0;
  std::uint8_t truths[2] = {};
  std::unique_ptr<ProcedureParameters> procedure;  // code 1000; null for none
};

constexpr std::int16_t kProjectionShaderMap = 1000;

// The image-based-lighting settings of a map: two level records and, from
// record version 2, the third record.
struct MapHdriLevel {
  float values[2] = {};
  std::uint8_t colour[4] = {};
  std::int32_t channel = 0;
  std::int32_t word = 0;
};
struct MapHdriSettings {
  std::int32_t version = 2;
  MapHdriLevel levels[2];
  std::uint8_t on = 0;
  float values[3] = {1.0f, 2.0f, 10.0f};
  std::int32_t channels[4] = {};
};

// How a map is bound to its owner's channels.  `head` 0 means no binding;
// the last `filt` value names the owner's channel, `sead` the custom channel
// made for the map.
struct MapChannelBinding {
  std::int32_t head = 0;
  std::int32_t geom[8] = {};
  std::int32_t filt[8] = {};
  std::int32_t sead = 0;
  std::int32_t specWord = 0;
  std::int32_t spec[4] = {};
};

// The LightWave-style settings an object file gives a map, kept until its
// import completes: the surface ('LWMP'), procedural ('LWSS') and
// reflection ('LWRM') blocks as read, and the image ('LWNT' or 'LWNR') and
// alpha ('LWNA') names.  All empty when made.
struct MapImportLightWave {
  std::vector<std::uint8_t> surface;
  std::vector<std::uint8_t> procedural;
  std::vector<std::uint8_t> reflection;
  Atlas::ByteBlock imageName;
  Atlas::ByteBlock alphaName;
};

// A step an imported map still has to take: fit its image size, apply its
// image, make its shader or convert its LightWave-style settings.  The
// kinds are stored in the map's transfer.
struct MapImportStep {
  enum Kind : std::int32_t { kImageSize = 1, kImageApply = 2, kShader = 3, kLightWave = 4 };
  static constexpr bool IsKind(std::int32_t kind) { return kind >= kImageSize && kind <= kLightWave; }
  // A LightWave-style step for the map FORM of that type, its blocks empty.
  static std::unique_ptr<MapImportStep> LightWave(std::uint32_t formType) {
    auto step = std::make_unique<MapImportStep>();
    step->kind = kLightWave;
    step->word = std::int32_t(formType);
    step->lightWave = std::make_unique<MapImportLightWave>();
    return step;
  }

  Kind kind = kImageSize;
  float values[4] = {};
  std::int32_t word = 0;  // kShader: the chunk's value; kLightWave: the FORM type
  std::unique_ptr<MapImportLightWave> lightWave;  // kLightWave only
};

// The settings a map keeps by name beside the fields above; the map's
// projection code is codes[0], its origin `placement`, its image files
// `images`, its sequence `sequence` and its projection values `projection`.
struct MapSettings {
  std::int16_t kind = 1;  // 1 texture, 2 reflection, 3 the third kind, 4 a group map entry's
  std::int16_t usageType = 0;
  std::int16_t channelCount = 3;
  std::uint32_t flagWord = 0;
  std::int16_t legacyType = 0;  // low byte the code, high byte the channel variant
  std::uint32_t mapFlags = 0;
  std::int16_t intp = 1;
  std::int32_t cmul = 0;
  double offset[3] = {};
  double rotation[3] = {};
  double velocity[3] = {};
  double bscl = 1.0;
  double cscl = 0.5;
  double dscl = 0;
  double dsea = 0;
  float mmapValue = 1.0f;
  std::int16_t mmapCount = 5;
  double opacity = 1.0;
  double fal[3] = {};
  std::int16_t repeat[2] = {};  // U, V
  std::int32_t algn = 0;
  std::int32_t algt = 0;
  std::int32_t ittl = 0;
  std::int32_t istr = 0;
  std::int32_t mtfm[3] = {};
  float tcst[6] = {};
  MapHdriSettings hdri;
  MapChannelBinding binding;
  std::unique_ptr<MapImportStep> importStep;
};

// The two blocks of a LightWave-style map that its reader sets to their
// defaults (LwssRecordInit, LwrmRecordInit): 168 and 8 bytes.
struct LwssRecord {
  std::int32_t first = 0;
  std::int32_t second = 0;
  std::int32_t words[40] = {};
};
struct LwrmRecord {
  std::int32_t mode = 0;
  float value = 0;
};

// A map in the LightWave style of the model translators' object files: the
// FORM type says which map it is; its markers say which blocks it carries
// (held at their default values, as nothing reads their contents), and its
// two name texts are kept as their lists of strings.
struct LightWaveMapDescription {
  std::uint32_t formType = 0;  // four-character code
  bool hasParameters = false;  // 'LWMP'
  bool hasWordPair = false;    // 'LWRM'
  bool hasSurfaceBlock = false;  // 'LWSS'
  std::uint8_t parameters[132] = {};
  LwrmRecord wordPair;
  LwssRecord surfaceBlock;
  std::vector<std::string> names[2];
};

struct TextureMapRecord : Atlas::ObjectNode {
  // The element whose list holds the map (not owned); set when the map is
  // made for it or put into its list.
  Element* owner = nullptr;
  std::int32_t head[2] = {};
  std::int16_t codes[5] = {};  // codes[0]: the projection code
  FWRect rects[2];
  VideoImage::Vid_FileLocator images[2];
  std::int16_t shorts[2] = {};
  std::int32_t wordsA[2] = {};
  MovieSequence sequence;
  std::int32_t wordsB[4] = {};
  std::int32_t wordsC[9] = {};
  double scale = 0;
  float blend = 0;
  double placement[3] = {};
  std::int32_t wordD = 0;
  double factors[4] = {};
  std::unique_ptr<OwnTransferRecord> primitive;
  std::unique_ptr<OwnTransferRecord> second;
  std::int32_t wordsE[8] = {};
  double blocks[2][3] = {};
  double tail[3] = {};
  ProjectionParameters projection;
  WordRecord wordRecord;
  MapSettings settings;
  std::unique_ptr<LightWaveMapDescription> lightWave;  // null but for a LightWave-style map
  // Bit 2: marked for the operation a texture list runs.  Set just before
  // it and cleared by it; never stored or copied.
  std::uint32_t listMarks = 0;
};

constexpr std::uint16_t kObjectTextureMap = 12;

// Makes the map's own sub-records and a shader parameter's custom data when
// a map is read into a fresh record.
class MapPartServices {
 public:
  virtual ~MapPartServices() = default;
  virtual std::unique_ptr<OwnTransferRecord> NewPrimitive() = 0;
  virtual std::unique_ptr<OwnTransferRecord> NewSecondRecord() = 0;
  virtual std::unique_ptr<OwnTransferRecord> NewCustomData() = 0;
};
using MapPartSlot = ServiceSlot<MapPartServices>;
