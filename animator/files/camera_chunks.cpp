/*
 * Saves the cameras of a project as 'cama' FORMs in a 'caml' list and reads them back, along with
 * the chunks and FORMs older projects used. The reader walks the chunks in file order and passes
 * those it has no case for to the common element reader. A selection set or a picture source is
 * kept as a number while the file is read; resolvers registered at the end turn the numbers into
 * pointers and clear them, and the writer falls back on a number that is still unresolved. The
 * transform modes and option bit 14 depend on the whole element, so they are settled after the
 * walk.
 */
#include "animator/files/camera_chunks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/constraint_list_chunks.h"
#include "animator/files/element_chunks.h"
#include "animator/files/image_options_chunks.h"
#include "animator/files/legacy_channel_forms.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/match_move_chunks.h"
#include "animator/files/picture_descriptor_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/files/render_settings_chunks.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/map_record.h"
#include "base/files/chunk_io.h"
#include "base/object_list.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::int32_t kSetKind = 15;  // selection sets among object nodes
constexpr std::int32_t kLayerChannel = 3030;
// From this version on 'bflg' bit 13 is stored.
constexpr std::int16_t kOptionBit14Version = 3011;

// The 'bflg' positions of camera option bits 0 to 6.
constexpr int kOptionBitPositions[7] = {2, 3, 6, 7, 9, 10, 14};

// Packs the camera's switches into the word that goes out with the common chunks. Camera option
// bits 0 to 6 are scattered by the position table: cameraFlags 5 (bits 0 and 2) sets positions 2
// and 6, giving 0x44. Bits 0, 1 and 8 stay clear here. A change of positions has to be made in
// ApplyCameraKindBits too.
std::uint32_t CameraKindBits(const CameraElement* c) {
  std::uint32_t word = 0;
  for (int i = 0; i < 7; ++i)
    if (c->cameraFlags >> i & 1u) word |= 1u << kOptionBitPositions[i];
  if (Element_HasDisplayOption(c, 1)) word |= 1u << 4;
  if (Element_HasDisplayOption(c, 2)) word |= 1u << 5;
  if (c->renderBackgroundMaps) word |= 1u << 11;
  if (c->stereoOn) word |= 1u << 12;
  // Option bit 14 moves to position 13, because position 14 already holds camera option bit 6.
  if (Element_GetOptionBits(c) >> 14 & 1u) word |= 1u << 13;
  return word;
}

// Bits set to 1 set their item; clear ones leave it, except for the items a
// new camera starts with on (both motion paths, the background maps), which
// a clear bit turns off: otherwise a camera saved with them off would come
// back with them on.
void ApplyCameraKindBits(CameraElement* c, std::uint32_t word, std::int16_t version) {
  // These bits are added to the flags and do not replace them, so a flag set earlier by 'avis' or
  // 'fvis' survives a clear bit here.
  for (int i = 0; i < 7; ++i)
    if (word >> kOptionBitPositions[i] & 1u) c->cameraFlags |= 1u << i;
  Element_SetDisplayOption(c, 1, word >> 4 & 1u);
  Element_SetDisplayOption(c, 2, word >> 5 & 1u);
  c->renderBackgroundMaps = word >> 11 & 1u;
  if (word >> 12 & 1u) c->stereoOn = 1;
}

// Bit 13 of 'bflg' is the element's option bit 14, set after the transform
// modes are derived (which rebuild the option word).
bool StoredOptionBit14(std::uint32_t word, std::int16_t version) {
  // A word with bit 13 set gives true from version 3011 on and false for version 3010, where the
  // bit is ignored.
  return version >= kOptionBit14Version && (word >> 13 & 1u);
}

void WriteByte(Strm_Stream& s, FourCC id, bool v) {
  ChunkWriteHeader(s, id, 1);
  Atlas::Strm_Write8(s, v ? 1 : 0);
}

// The node kinds a camera's picture descriptor names: one of its maps, one
// of its rotoscope layers, or its track data (which it shows without a
// chosen node).
constexpr std::int32_t kPictureMap = 12, kPictureLayer = 14, kPictureTrackData = 28;

// What the camera's 'picd' holds; kind 0 for none.
PictureDescriptor CameraPicture(const CameraElement* c) {
  // The index counts from 1 and 0 means the node is not in the list, so the assignment is also the
  // test. The maps are tried first, then the layers.
  if (std::int32_t n = Atlas::ObjectNodeIndexOf(c->textureMaps, c->pictureSource))
    return {c->pictureMode, kPictureMap, n};
  if (std::int32_t n = Atlas::ObjectNodeIndexOf(c->rotoscopeLayers, c->pictureSource))
    return {c->pictureMode, kPictureLayer, n};
  // A descriptor not yet resolved is written back as it was read. Track data is left out, since
  // the next case writes it if the camera has a match move and a picture mode other than 0.
  if (c->storedPictureKind != 0 && c->storedPictureKind != kPictureTrackData)
    return {c->pictureMode, c->storedPictureKind, c->storedPictureIndex};
  if (c->matchMove && c->pictureMode != 0) return {c->pictureMode, kPictureTrackData, 1};
  return {};
}

// Turns the stored kind and index into a node and clears both. A second run then meets kind 0 and
// does nothing. A kind without a case keeps its numbers, and CameraPicture still saves them.
void ResolvePictureSource(CameraElement* c) {
  switch (c->storedPictureKind) {
    case kPictureMap: c->pictureSource = PictureDescriptorNode(c->textureMaps, c->storedPictureIndex); break;
    case kPictureLayer: c->pictureSource = PictureDescriptorNode(c->rotoscopeLayers, c->storedPictureIndex); break;
    case kPictureTrackData: c->pictureSource = nullptr; break;
    default: return;
  }
  c->storedPictureKind = c->storedPictureIndex = 0;
}

std::int32_t SelectionSetNumber(const CameraElement* c) {
  // The live target comes first; the stored number counts if there is none or it is not a
  // selection set. Once resolved that number is 0, so a camera without a set writes 0.
  if (c->mapTarget && Atlas::ObjectNodeKind(c->mapTarget) == kSetKind) return Atlas::ObjectNodePosition(c->mapTarget);
  return c->storedSetNumber;
}

}  // namespace

void WriteCameraElement(Strm_Stream& s, Element* e) {
  auto* c = static_cast<CameraElement*>(e);
  FormScope form(s, MakeFourCC("cama"));
  // Has to come before the layers and the channels: a reader that meets those first takes the file
  // for an older one and deletes channel group 3030.
  WriteChunkU32(s, MakeFourCC("rotn"), 1);
  WriteCommonChunks(s, c, {CameraKindBits(c)});
  WriteChunkU16(s, MakeFourCC("vwfm"), std::uint16_t(c->viewFrameMode));
  WriteChunkU16(s, MakeFourCC("stch"), std::uint16_t(c->stereoOutput));
  WriteChunkU16(s, MakeFourCC("stcn"), std::uint16_t(c->stereoConvergence));
  WriteByte(s, MakeFourCC("dofe"), c->dofOn);
  // Widened with its sign: -1 goes out as 0xFFFFFFFF, and the reader gets -1 back from the low 16
  // bits.
  WriteChunkU32(s, MakeFourCC("dofm"), std::uint32_t(std::int32_t(c->dofFocusMode)));
  ChunkWriteHeader(s, MakeFourCC("jitr"), 8);
  Atlas::Strm_WriteDouble(s, c->jitterAmount);
  WriteByte(s, MakeFourCC("shut"), c->ownShutter);
  WriteByte(s, MakeFourCC("ffmt"), c->ownFilmFormat);
  // 44 bytes: three words (12), three doubles (24) and two words (8). A field added below must
  // change this size as well.
  ChunkWriteHeader(s, MakeFourCC("ffdt"), 44);
  Atlas::Strm_Write32(s, 1000);
  Atlas::Strm_Write32(s, std::uint32_t(c->filmFormat.width));
  Atlas::Strm_Write32(s, std::uint32_t(c->filmFormat.height));
  Atlas::Strm_WriteDouble(s, double(c->filmFormat.pixelAspect));
  Atlas::Strm_WriteDouble(s, c->filmFormat.filmWidth);
  Atlas::Strm_WriteDouble(s, c->filmFormat.filmHeight);
  Atlas::Strm_Write32(s, std::uint32_t(std::int32_t(c->filmFormat.filmPreset)));
  Atlas::Strm_Write32(s, std::uint32_t(std::int32_t(c->filmFormat.filmUnits)));
  WriteChunkU32(s, MakeFourCC("cmpm"), std::uint32_t(c->mapTargetMode));
  WriteChunkU32(s, MakeFourCC("cmps"), std::uint32_t(SelectionSetNumber(c)));
  // Four bytes of colour and four zero bytes; the reader takes the first four.
  ChunkWriteHeader(s, MakeFourCC("bcol"), 8);
  ChunkWriteBytes(s, c->iconColour, 4);
  const std::uint8_t global[4] = {};
  ChunkWriteBytes(s, global, 4);
  WriteChunkU32(s, MakeFourCC("colf"), std::uint32_t(c->renderOptionBits));
  if (c->matchMove) WriteMatchMove(s, *c->matchMove);
  // The layers go out in list order, because the picture descriptor names a layer by its place in
  // the list.
  for (const RotoscopeLayer* l = c->rotoscopeLayers; l; l = l->Next()) WriteImageLayer(s, *l, MakeFourCC("roto"));
  if (const PictureDescriptor picture = CameraPicture(c); picture.kind != 0) WritePictureDescriptor(s, picture);
  WriteChannelList(s, c);
  WriteConstraintList(s, c);
  WriteElementTextureMaps(s, c);
  form.Complete();
}

void WriteCameraList(Strm_Stream& s) {
  const std::vector<float> prim(std::begin(gCameraIconSizes), std::end(gCameraIconSizes));
  WriteElementList(s, kKindCamera, MakeFourCC("caml"), &prim, WriteCameraElement);
}

// Fills an element that already exists. `common` gathers what the common chunks report, and its
// flag word is used again after the walk.
void ReadCameraElement(Strm_Stream& s, Element* e, std::uint32_t size, std::int16_t version) {
  auto* c = static_cast<CameraElement*>(e);
  CommonChunkState common;
  bool current = false;
  bool layersChecked = false;
  // Older files keep the layer channel in a form the channel list replaces.
  auto beforeLayersOrChannels = [&] {
    // Runs once, before the first layer or channel list is taken in. At a later point the deletion
    // could hit channels that have just been read.
    if (layersChecked) return;
    layersChecked = true;
    if (!current && Channel_FindById(c->channels, kLayerChannel)) Channel_DeleteGroup(c, kLayerChannel);
  };
  WalkChunks(s, size, [&](const ProjectChunk& ch, Strm_Stream& b) {
    if (ch.IsForm(MakeFourCC("chll"))) {
      beforeLayersOrChannels();
      ReadChannelListReplacingTransform(b, ch.size, c);
      return;
    }
    if (ch.IsForm(MakeFourCC("roto")) || ch.IsForm(MakeFourCC("bimg"))) {
      beforeLayersOrChannels();
      RotoscopeLayer* layer = nullptr;
      if (ch.formType == MakeFourCC("roto")) {
        layer = ReadImageLayer(b, ch.size, c);
      } else {
        // An older background image is a layer of kind 1.
        std::unique_ptr<RotoscopeLayer> made(RotoscopeLayerCreate(c, 1));
        // These values stand if the image's FORM does not set them: the layer is shown, with its
        // view option off.
        bool shown = true, sync = false;
        ReadLegacyBackgroundImage(b, made->source, &shown, &sync, &made->mode, ch.size);
        made->viewShown = shown, made->viewOption = sync;
        // The layer belongs to the pointer while its FORM is read, so an exception from the stream
        // frees it. From here on it goes to the camera's list.
        layer = made.release();
      }
      c->rotoscopeLayers = RotoscopeLayerInsert(c->rotoscopeLayers, layer, nullptr);
      return;
    }
    if (ch.IsForm(MakeFourCC("rndr"))) {
      // Older cameras kept the output settings, which become the defaults;
      // their background image becomes a layer of kind 1.
      ImageOutputSpec spec;
      // Starting from the present defaults keeps the settings the FORM does not give. The result
      // is stored as the default again, so with several such cameras the one read last has the
      // final say.
      GetDefaultImageOutputSpec(&spec);
      std::unique_ptr<RotoscopeLayer> made(RotoscopeLayerCreate(c, 1));
      ReadRenderSettings(b, spec, &made->source, ch.size, version);
      SetDefaultImageOutputSpec(spec);
      // Without a background file the new layer is freed with its pointer, and the camera's layers
      // and channels are left as they are.
      if (!made->source.Locator().IsEmpty()) {
        beforeLayersOrChannels();
        c->rotoscopeLayers = RotoscopeLayerInsert(c->rotoscopeLayers, made.release(), nullptr);
      }
      return;
    }
    if (ch.IsForm(MakeFourCC("txtr")) || ch.IsForm(MakeFourCC("rflc"))) {
      if (MapRecord* map = ReadElementMapForm(b, ch.size, kRequestCameraMap, c, version))
        if (map->mapType == 21 || map->mapType == 22) map->role = 2;
      return;
    }
    if (ch.IsForm(MakeFourCC("picd"))) {
      PictureDescriptor picture;
      ReadPictureDescriptor(b, ch.size, &picture);
      // The node cannot be looked up here: the writer puts the texture maps after this FORM, so
      // the index may name a map that has not been read.
      c->pictureMode = picture.mode;
      c->storedPictureKind = picture.kind;
      c->storedPictureIndex = picture.index;
      return;
    }
    if (ch.IsForm(MakeFourCC("mmve"))) {
      if (!c->matchMove) c->matchMove = std::make_unique<MatchMoveRecord>();
      ReadMatchMove(b, *c->matchMove, ch.size);
      return;
    }
    // The parameter FORMs of very old projects.
    if (ch.IsForm(MakeFourCC("geom"))) return ReadCameraGeometryForm(b, c, ch.size);
    if (ch.IsForm(MakeFourCC("misc"))) return ReadCameraMiscForm(b, c, ch.size);
    if (ch.IsForm(MakeFourCC("attr"))) return ReadCameraAttributeForm(b, c, ch.size);
    // The remaining FORMs are dealt with here, because the switch below goes by chunk id and not
    // by FORM type.
    if (ch.IsForm()) {
      ReadCommonChunk(ch, b, c, version, common);
      return;
    }
    switch (ch.id) {
      case MakeFourCC("bflg"):
        // The common reader has to run first: it puts the word into `common`, where the next line
        // takes it from.
        ReadCommonChunk(ch, b, c, version, common);
        ApplyCameraKindBits(c, common.flagWord, version);
        return;
      case MakeFourCC("rotn"): current = true; return;
      // 'avis' and 'fvis' set camera option bits 0 and 1, the same two that 'bflg' holds at
      // positions 2 and 3. A zero flag leaves the bit alone.
      case MakeFourCC("avis"):
        if (ChunkReadFlag(b, int(ch.size))) c->cameraFlags |= 1u;
        return;
      case MakeFourCC("fvis"):
        if (ChunkReadFlag(b, int(ch.size))) c->cameraFlags |= 2u;
        return;
      case MakeFourCC("vwfm"): c->viewFrameMode = std::int16_t(Atlas::Strm_Read16(b)); return;
      case MakeFourCC("vwam"):
        // From version 203 on this chunk is passed over, so it cannot replace the mode given by
        // 'vwfm'.
        if (version < 203) c->viewFrameMode = std::int16_t(Atlas::Strm_Read16(b));
        return;
      case MakeFourCC("stch"): c->stereoOutput = std::int16_t(Atlas::Strm_Read16(b)); return;
      case MakeFourCC("stcn"): c->stereoConvergence = std::int16_t(Atlas::Strm_Read16(b)); return;
      case MakeFourCC("dofe"): c->dofOn = ChunkReadFlag(b, int(ch.size)); return;
      case MakeFourCC("dofm"): c->dofFocusMode = std::int16_t(Atlas::Strm_Read32(b) & 0xFFFFu); return;
      case MakeFourCC("jitr"): c->jitterAmount = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("shut"): c->ownShutter = ChunkReadFlag(b, int(ch.size)); return;
      case MakeFourCC("ffmt"): c->ownFilmFormat = ChunkReadFlag(b, int(ch.size)); return;
      case MakeFourCC("ffdt"): {
        // Values the camera dialog could not have stored would give NaN
        // fields of view and lenses and negative film heights (a film size
        // of 0 is a film not yet given: the lens code passes it over).
        auto side = [](std::uint32_t v) { return std::clamp(std::int32_t(v), 1, kCameraFilmMaxSide); };
        // 0 stays 0, while -5, an infinity or a NaN becomes 1.
        auto film = [](double v) { return std::isfinite(v) && v >= 0 ? v : 1.0; };
        // The first word is read and dropped, to bring the stream to the width.
        Atlas::Strm_Read32(b);
        c->filmFormat.width = side(Atlas::Strm_Read32(b));
        c->filmFormat.height = side(Atlas::Strm_Read32(b));
        const double aspect = Atlas::Strm_ReadDouble(b);
        // An aspect outside the limits becomes 1 and is not moved to the nearer limit. A NaN fails
        // both comparisons and ends up there too.
        const bool inRange = aspect >= kCameraPixelAspectMin && aspect <= kCameraPixelAspectMax;
        c->filmFormat.pixelAspect = inRange ? float(aspect) : 1.0f;
        c->filmFormat.filmWidth = film(Atlas::Strm_ReadDouble(b));
        c->filmFormat.filmHeight = film(Atlas::Strm_ReadDouble(b));
        c->filmFormat.filmPreset = std::int16_t(Atlas::Strm_Read32(b));
        c->filmFormat.filmUnits = std::int16_t(Atlas::Strm_Read32(b));
        return;
      }
      case MakeFourCC("cmpm"): c->mapTargetMode = std::int32_t(Atlas::Strm_Read32(b)); return;
      // Kept as a number until the resolver looks the set up; 0 stands for none.
      case MakeFourCC("cmps"): c->storedSetNumber = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("bcol"): b.Read(c->iconColour, 4); return;
      case MakeFourCC("colf"): c->renderOptionBits = std::int32_t(Atlas::Strm_Read32(b)); return;
      default: ReadCommonChunk(ch, b, c, version, common); return;
    }
  });
  // A file without the current layer layout lost the background folder
  // above; its owner declares it again.
  if (!current)
    if (ElementsServices* elements = Elements::Get()) elements->Camera_ConvertOldRotoscopeLayers(c);
  Element_DeriveTransformModes(c);
  // Without a 'bflg' chunk there is no stored bit to go by, and the option word stays as the
  // transform modes left it.
  if (common.flagWordRead && StoredOptionBit14(common.flagWord, version))
    Element_SetOptionBlock(c, Element_GetOptionBits(c) | 1u << 14);
}

void ReadCameraList(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  ReadElementList(
      s, size, kKindCamera, MakeFourCC("cama"),
      [&](Strm_Stream& b, std::uint32_t bodySize, Element* e) { ReadCameraElement(b, e, bodySize, version); },
      [](const std::vector<float>& sizes) {
        // A size that is not a positive number would size every icon and
        // line width with it: the present one stays.
        for (std::size_t i = 0; i < 4 && i < sizes.size(); ++i)
          if (std::isfinite(sizes[i]) && sizes[i] > 0) gCameraIconSizes[i] = sizes[i];
      });
}

void CameraChunks_Register() {
  // Registered under 'caml', the same type WriteCameraList gives its list, so that a saved list
  // finds its reader.
  ProjectForms_Register(
      MakeFourCC("caml"), [](Strm_Stream& s) { WriteCameraList(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ReadCameraList(s, size, context.version);
      });
  ProjectResolvers_Register(kResolveCameraSelectionSets, [] {
    for (Element* e = Element_FirstOfKind(kKindCamera); e; e = Element_NextOfKind(e)) {
      auto* c = static_cast<CameraElement*>(e);
      // A number of 0 or less leaves the target untouched. The number is cleared either way, so a
      // later save goes by the pointer.
      if (c->storedSetNumber > 0) c->mapTarget = SelectionSet_AtIndex(c->storedSetNumber);
      c->storedSetNumber = 0;
    }
  });
  // Goes through the cameras once their FORMs are complete, when the maps and layers that an index
  // counts are in their lists.
  ProjectResolvers_Register(kResolvePictureDescriptors, [] {
    for (Element* e = Element_FirstOfKind(kKindCamera); e; e = Element_NextOfKind(e))
      ResolvePictureSource(static_cast<CameraElement*>(e));
  });
  ProjectResolvers_Register(kResolveMatchMoveTargets, ResolveMatchMoveTargets);
}
