#pragma once
// The map record (object kind 12) that cameras, lights, groups, worlds,
// materials, effectors, lighting stages and group map entries keep in their
// map lists, with the records it is built from.  Maps are made and
// freed by the materials services (MapRecordCreateDefault,
// MapRecordListFree) as records of this layout.  The map's two
// sub-records (its texture primitive and the record beside it) belong to the
// map code and carry themselves.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/scene/map_hdr_settings.h"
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
namespace Engine3D {
class TriD_Texture;
}
// The texture a map is drawn with in the interactive views; its deleter is
// given by the display code that makes it.
using MapDisplayTexture = std::unique_ptr<Engine3D::TriD_Texture, void (*)(Engine3D::TriD_Texture*)>;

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

// One value of a shader map, kept for one declared parameter of its
// shader.  Words by type: colours A, R, G, B from the high byte down;
// 'BOOL' 0 or 1; 'POPU' the index; 'REAL' and 'UREL' the bits of a 32-bit
// real; 'SINT' and 'UINT' the integer.
struct ShaderValue {
  std::int32_t channel = 0;  // the channel animating the value; 0 none
  std::uint32_t type = 0;    // four-character code
  std::uint32_t flags = 0;   // the declaration's; bit 30: may be animated
  PStr name[256] = {};       // counted, at most 31 characters
  std::uint32_t value = 0;
  std::uint32_t preview = 0;  // the value the procedural preview shows
  std::uint32_t defaultValue = 0;
  std::uint32_t minimum = 0;
  std::uint32_t maximum = 0;
  // 'CUST': the shader's own data, current and for the preview.
  std::unique_ptr<OwnTransferRecord> custom;
  std::unique_ptr<OwnTransferRecord> previewCustom;
};

// The values of a shader map: the shader's declaration id and version and
// one value per declared parameter, in declaration order.
struct ShaderValueSet {
  static constexpr std::uint32_t kPlaceholderId = 0x3F3F3F3F;  // '????': read before the shader was known
  std::uint32_t shaderId = 0;
  std::uint32_t version = 0;
  std::vector<ShaderValue> values;
  bool IsPlaceholder() const { return shaderId == kPlaceholderId && version == 0; }
};

// The projection block; which members count follows the map's projection
// code.
struct ProjectionParameters {
  std::int32_t lead = 0;
  std::int32_t words[4] = {};
  double doubles[9] = {};
  std::int16_t shortValue = 0;
  std::uint8_t truths[2] = {};
  std::unique_ptr<ShaderValueSet> shaderValues;  // code 1000; null for none
  // Code 6: the width and height, element and file of the image the render
  // hand-off makes for a camera's map.
  double renderedSize[2] = {1024.0, 1024.0};
  std::int32_t renderedElement = 0;
  std::unique_ptr<VideoImage::Vid_FileLocator> renderedImage;
};

constexpr std::int16_t kProjectionShaderMap = 1000;

// A step an imported map still has to take once its file is in: fit the
// crop to the image's size, take the whole image, find its shader again or
// convert its LightWave-style settings.  The map owns it and drops it when
// the step is taken.  The kind numbers go with the map in its undo and copy
// transfers.
struct MapImport {
  enum Kind : std::int32_t { kImageSize = 1, kImageApply = 2, kShader = 3, kLightWave = 4 };
  static constexpr bool IsKind(std::int32_t kind) { return kind >= kImageSize && kind <= kLightWave; }
  // A step of the kind with empty values; null for a kind no import knows.
  static std::unique_ptr<MapImport> Make(std::int32_t kind);
  virtual ~MapImport() = default;
  MapImport(const MapImport&) = delete;
  MapImport& operator=(const MapImport&) = delete;

  const Kind kind;

 protected:
  explicit MapImport(Kind k) : kind(k) {}
};

// 'crop': the crop as fractions of the image, top, left, right, bottom.
struct MapImportImageSize final : MapImport {
  MapImportImageSize() : MapImport(kImageSize) {}
  float fractions[4] = {};
};

// 'cro2': the whole image once its bounds are known; the fractions, in the
// order of MapImportImageSize, are kept but not used.
struct MapImportImageApply final : MapImport {
  MapImportImageApply() : MapImport(kImageApply) {}
  float fractions[4] = {};
};

// 'shad': the shader library to be found again; the chunk's value is kept
// but not used.
struct MapImportShader final : MapImport {
  MapImportShader() : MapImport(kShader) {}
  std::int32_t value = 0;
};

// The LightWave-style settings an object file gives a map: the FORM type
// that says which texture it is, the surface ('LWMP'), procedural ('LWSS')
// and reflection ('LWRM') blocks as read (empty when the FORM has none),
// and the image ('LWNT' or 'LWNR') and alpha ('LWNA') names.
struct MapImportLightWave final : MapImport {
  explicit MapImportLightWave(std::uint32_t formType = 0) : MapImport(kLightWave), roleCode(formType) {}
  std::uint32_t roleCode;
  std::vector<std::uint8_t> surface;
  std::vector<std::uint8_t> procedural;
  std::vector<std::uint8_t> reflection;
  Atlas::ByteBlock imageName;
  Atlas::ByteBlock alphaName;
};

inline std::unique_ptr<MapImport> MapImport::Make(std::int32_t kind) {
  switch (kind) {
    case kImageSize: return std::make_unique<MapImportImageSize>();
    case kImageApply: return std::make_unique<MapImportImageApply>();
    case kShader: return std::make_unique<MapImportShader>();
    case kLightWave: return std::make_unique<MapImportLightWave>();
    default: return nullptr;
  }
}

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

// Which of a map's channels each id slot names.
namespace MapChannels {
enum Placement { kPlacementFolder, kOffset, kOffsetX, kOffsetY, kOffsetZ, kRotationX, kRotationY, kRotationZ };
enum Parameter {
  kParametersFolder,
  kOpacity,
  kMmapValue,
  kFalloffX,
  kFalloffY,
  kFalloffZ,
  kBumpScale,
  kDisplaceScale,
  kDisplaceOffset
};
}  // namespace MapChannels

// One texture, reflection or image map of an element's map list.
struct MapRecord : Atlas::ObjectNode {
  // The element whose list holds the map (not owned); set when the map is
  // made for it or put into its list.
  Element* owner = nullptr;
  std::uint32_t options = 0;
  std::uint32_t mapFlags = 0;
  // Bit 2: marked for the operation a texture list runs.  Set just before
  // it and cleared by it; never stored or copied.
  std::uint32_t listMarks = 0;
  std::int16_t legacyKind = 0;  // low byte the code, high byte the channel variant
  std::int16_t projection = 0;
  std::int16_t role = 1;  // 1 texture, 2 reflection, 3 no image, 4 a group map entry's
  std::int16_t interpolation = 1;
  std::int16_t mapType = 0;
  std::int16_t channelUse = 3;
  FWRect imageRect;
  FWRect cropRect;
  VideoImage::Vid_FileLocator imageFile;
  VideoImage::Vid_FileLocator alphaFile;
  std::unique_ptr<MapImport> importAdjust;
  std::int16_t repeatH = 0;
  std::int16_t repeatV = 0;
  std::int32_t frameCountOverride = 0;
  std::int32_t startFrame = 0;
  // Image frames: first (1-based), limit, total, rate, loop mode.
  MovieSequence sequence;
  std::int32_t frameFromChannel = 0;
  std::int32_t channelFrame = 0;
  std::int32_t frameChannel = 0;
  // 0 off, 1 to 16 a level; above 16 only for types 21 to 23 (the 'cmul' chunk).
  std::int32_t multiplyLevel = 0;
  // The render hand-off's caches: the number its last control file wrote
  // the map's image under, and the image's index in that file's table.
  std::int32_t writtenImageId = 0;
  std::int32_t fileTableIndex = 0;
  std::int32_t channelFolder = 0;
  std::int32_t parameterChannels[9] = {};  // by MapChannels::Parameter
  double opacity = 1.0;
  float mmapValue = 1.0f;
  double falloff[3] = {};
  std::int16_t mmapCount = 5;
  double bumpScale = 1.0;
  double displaceScale = 0;
  double displaceOffset = 0;
  double colorScale = 0.5;
  MapHDRSettings hdr;
  MapBounds bounds;  // used when map flag 22 is set
  std::int32_t alignment = 0;
  std::int32_t alignTarget = 0;
  std::int32_t placementChannels[8] = {};  // by MapChannels::Placement
  double origin[3] = {};
  double offset[3] = {};
  double velocity[3] = {};
  double rotation[3] = {};
  std::int32_t projectionFolder = 0;
  std::int32_t projectionChannels[4] = {};  // the projection's slots 1 to 4
  ProjectionParameters params;
  // The map's own sub-records: its texture primitive and the record beside it.
  std::unique_ptr<OwnTransferRecord> primitive;
  std::unique_ptr<OwnTransferRecord> second;
  std::unique_ptr<LightWaveMapDescription> lightWave;  // null but for a LightWave-style map
  MapDisplayTexture displayTexture{nullptr, nullptr};

  // Words the object transfer carries with the record that the map code
  // gives no meaning; kept so undo and copies bring them back unchanged.
  std::int32_t head[2] = {};
  std::int16_t codes[4] = {};
  std::int16_t shorts[2] = {};
  std::int32_t wordsA[2] = {};
  std::int32_t wordsB[4] = {};
  std::int32_t wordsC[9] = {};
  double scale = 0;
  float blend = 0;
  std::int32_t wordD = 0;
  double factors[4] = {};
  std::int32_t wordsE[8] = {};
  double blocks[2][3] = {};
  double tail[3] = {};
  WordRecord wordRecord;
};

// Gives every field of the map's settings its value when made: flags,
// placement, parameters, frame settings, channel ids and any pending import
// step.  Role, type, projection, files and rectangles are the caller's.
inline void MapRecordResetSettings(MapRecord& m) {
  m.options = m.mapFlags = 0;
  m.legacyKind = 0;
  m.role = 1;
  m.mapType = 0;
  m.channelUse = 3;
  m.interpolation = 1;
  m.multiplyLevel = 0;
  for (int i = 0; i < 3; ++i) m.offset[i] = m.rotation[i] = m.velocity[i] = m.falloff[i] = 0;
  m.bumpScale = 1.0;
  m.colorScale = 0.5;
  m.displaceScale = m.displaceOffset = 0;
  m.mmapValue = 1.0f;
  m.mmapCount = 5;
  m.opacity = 1.0;
  m.repeatH = m.repeatV = 0;
  m.alignment = m.alignTarget = 0;
  m.frameCountOverride = m.startFrame = 0;
  m.frameFromChannel = m.channelFrame = m.frameChannel = 0;
  m.bounds = MapBounds();
  m.hdr = MapHDRSettings();
  m.channelFolder = m.projectionFolder = 0;
  for (std::int32_t& id : m.placementChannels) id = 0;
  for (std::int32_t& id : m.parameterChannels) id = 0;
  for (std::int32_t& id : m.projectionChannels) id = 0;
  m.importAdjust.reset();
  m.writtenImageId = m.fileTableIndex = 0;
}

// Option bits and map flag bits the map code tests.
constexpr std::uint32_t kMapOptionOff = 1u << 0;
constexpr std::uint32_t kMapOptionMirror = 1u << 1;
constexpr std::uint32_t kMapOptionFromFile = 1u << 2;
constexpr std::uint32_t kMapListMark = 1u << 2;  // in listMarks
constexpr std::uint32_t kMapFlagFollowsOwner = 1u << 1;
constexpr std::uint32_t kMapFlagMmapZero = 1u << 8;
constexpr std::uint32_t kMapFlagNormalMap = 1u << 10;
constexpr std::uint32_t kMapFlagCameraList = 1u << 23;
constexpr std::uint32_t kMapFlagAbsoluteSizes = 1u << 31;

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
