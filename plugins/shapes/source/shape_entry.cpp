/*
 * Answers the host's selector calls: ShapeMain looks the selector up in kEntries and runs the
 * handler listed there on the host's record. The settings and the work block reach the code
 * through the record's header, so a handler that needs them first brings them up to date with
 * ShapeEnsureInstance, then calls ShapeRefreshState before it reads gShape.params or gShape.work.
 * The three channel handlers walk one table, and the handles that 'ICHN' stores are what 'LCHN'
 * and 'UCHN' send back later. 'SETM' records the frame those two ask for, and 'GENM' builds the
 * model from the same two blocks.
 */
#include "plugins/shapes/source/shape_entry.h"
#include "plugins/shapes/source/shape_dialog.h"
#include "plugins/shapes/source/shape_prefs.h"

#include <bit>
#include <cstring>

#include "base/byte_order.h"
#include "plugins/abi/plugin_error_texts.h"
#include "plugins/kit/api/plugin_entry.h"
#include "plugins/shapes/source/shape_state.h"

namespace {

using Atlas::MakeFourCC;

constexpr std::uint32_t kHeaderSize = sizeof(PlugInCallHeader);

// Relies on the header being the first member of the record; a field placed before it would shift
// everything the handlers read.
PlugInCallHeader& Header(void* record) { return *static_cast<PlugInCallHeader*>(record); }

// ---------------------------------------------------------------- channels

struct Channel {
  // Sent to the host as the channel's tag. It need not follow the table position: 614 sits between
  // 514 and 515.
  std::int32_t id;
  const char* name;
  // Byte position inside ShapeParams, so that one loop can reach a field of either type.
  std::size_t offset;
  // Picks the field's layout: four single bytes when true, one double when false.
  bool colour;
};
// The macro chosen must match the field's type. ShapeLoadChannels copies a whole double into a
// SHAPE_REAL field, so a four-byte colour listed that way would have the bytes after it
// overwritten.
#define SHAPE_REAL(id, name, field) {id, name, offsetof(ShapeParams, field), false}
#define SHAPE_ARGB(id, name, field) {id, name, offsetof(ShapeParams, field), true}
// The position k in this table is also the index into channelHandles, which is kept in the
// settings record. Moving or inserting an entry would pair handles already stored with other
// fields.
constexpr Channel kChannels[kShapeChannelCount] = {
    SHAPE_REAL(500, "Stick Radius", stickRadius),
    SHAPE_REAL(501, "Ball Radius", ballRadius),
    SHAPE_ARGB(502, "Stick Color", stickColor),
    SHAPE_ARGB(503, "Ball Color", ballColor),
    SHAPE_ARGB(504, "Face Color", faceColor),
    SHAPE_REAL(505, "Plane Horiz.", planeWidth),
    SHAPE_REAL(506, "Plane Vert.", planeHeight),
    SHAPE_REAL(507, "Cube X", cubeX),
    SHAPE_REAL(508, "Cube Y", cubeY),
    SHAPE_REAL(509, "Cube Z", cubeZ),
    SHAPE_REAL(510, "Cylinder Height", cylinderHeight),
    SHAPE_REAL(511, "Cylinder Radius", cylinderRadius),
    SHAPE_REAL(512, "Cone Height", coneHeight),
    SHAPE_REAL(513, "Cone Radius", coneRadius),
    SHAPE_REAL(514, "Sphere Radius", sphereRadius),
    SHAPE_REAL(614, "Hemisphere Angle", hemisphereAngle),
    SHAPE_REAL(515, "Torus Ring Radius", torusRingRadius),
    SHAPE_REAL(516, "Torus Section Radius", torusSectionRadius),
    SHAPE_REAL(517, "Tube Height", tubeHeight),
    SHAPE_REAL(518, "Tube Inner Radius", tubeInnerRadius),
    SHAPE_REAL(519, "Tube Outer Radius", tubeOuterRadius),
    SHAPE_REAL(520, "Rock Radius", rockRadius),
    SHAPE_REAL(521, "Rock Smoothness", rockSmoothness),
    SHAPE_REAL(522, "Geodesic Radius", geodesicRadius),
    SHAPE_REAL(523, "Geodesic Eccentricity", geodesicEccentricity),
    SHAPE_REAL(524, "Solid Scale", solidScale),
    SHAPE_REAL(525, "Capsule Height", capsuleHeight),
    SHAPE_REAL(526, "Capsule Radius", capsuleRadius),
    SHAPE_REAL(527, "Teapot Scale", teapotScale),
    SHAPE_REAL(528, "Super Ellipse Scale", superEllipseScale),
    SHAPE_REAL(529, "Super Ellipse Power 1", superEllipsePower1),
    SHAPE_REAL(530, "Super Ellipse Power 2", superEllipsePower2),
    SHAPE_REAL(531, "Non-uniform Plane Horiz.", nuPlaneWidth),
    SHAPE_REAL(532, "Non-uniform Plane Vert.", nuPlaneHeight),
    SHAPE_REAL(533, "Non-uniform Cube X", nuCubeX),
    SHAPE_REAL(534, "Non-uniform Cube Y", nuCubeY),
    SHAPE_REAL(535, "Non-uniform Cube Z", nuCubeZ),
};
#undef SHAPE_REAL
#undef SHAPE_ARGB

unsigned char* Field(const Channel& c) { return reinterpret_cast<unsigned char*>(gShape.params) + c.offset; }

// The channel's value as the host takes it: a real is the field itself; a
// colour travels as four 16-bit components, alpha first, put in `components`.
const void* OutgoingValue(const Channel& c, std::uint16_t components[4]) {
  // The host gets a pointer to the live field here, while a colour is answered through the
  // caller's array, which therefore has to outlive the host call.
  if (!c.colour) return Field(c);
  // Multiplying by 257 repeats the byte in both halves: 255 becomes 65535 and 128 becomes 32896
  // (0x8080). Taking the high byte in ShapeLoadChannels gives the same 255 and 128 back.
  for (int i = 0; i < 4; ++i) components[i] = std::uint16_t(Field(c)[i] * 257);
  return components;
}

// Writes a length byte followed by the characters, with no closing zero: "Cube X" becomes 6 and
// six characters. Text beyond 255 characters is cut, since the length has one byte.
void SetCountedString(PlugInCountedString& out, const char* text) {
  const std::size_t length = std::min<std::size_t>(std::strlen(text), 255);
  out[0] = std::uint8_t(length);
  std::memcpy(out + 1, text, length);
}

// The handlers that take an instance start the same way.
std::int32_t TakeInstance(void* record) {
  if (const std::int32_t e = ShapeEnsureInstance(Header(record), false, false)) return e;
  // Has to come second: ShapeEnsureInstance may have put new blocks in the header, and gShape must
  // refer to those.
  ShapeRefreshState(Header(record));
  return 0;
}

// Registers the channels with their current values as defaults. The id the host hands back goes
// into channelHandles at the same k; a refused channel leaves its old entry there, and the loop
// goes on to the next.
std::int32_t ShapeInitChannels(std::uint32_t, void* record) {
  if (const std::int32_t e = TakeInstance(record)) return e;
  std::int32_t answer = 0;
  for (int k = 0; k < kShapeChannelCount; ++k) {
    const Channel& c = kChannels[k];
    HostAddChannelBlock b{};
    b.tag = c.id;
    b.type = c.colour ? kValueARGB : kValueREAL;
    SetCountedString(b.name, c.name);
    std::uint16_t components[4];
    b.defaultValue = OutgoingValue(c, components);
    b.after = 0;
    answer = ShapeCallHost(kHost_ACHN, sizeof b, &b);
    if (answer == 0) gShape.params->channelHandles[k] = b.newId;
  }
  return answer;
}

// Brings the host's values for the work block's frame into the settings, so a later 'GENM' builds
// from them.
std::int32_t ShapeLoadChannels(std::uint32_t, void* record) {
  if (const std::int32_t e = TakeInstance(record)) return e;
  std::int32_t answer = 0;
  for (int k = 0; k < kShapeChannelCount; ++k) {
    const Channel& c = kChannels[k];
    HostChannelValueBlock b{};
    b.channel = gShape.params->channelHandles[k];
    b.frame = gShape.work->frame;
    answer = ShapeCallHost(kHost_GCHN, sizeof b, &b);
    // The value is there only on success; a refused channel keeps its field.
    if (answer != 0 || !b.value) continue;
    if (c.colour) {
      std::uint16_t components[4];
      // Copied out rather than read through a cast, so nothing is assumed about the alignment of
      // the host's pointer.
      std::memcpy(components, b.value, sizeof components);
      // Keeps the high byte of each component: 0x8080 gives 0x80, and 0x12FF gives 0x12.
      for (int i = 0; i < 4; ++i) Field(c)[i] = std::uint8_t(components[i] >> 8);
    } else {
      std::memcpy(Field(c), b.value, sizeof(double));
    }
  }
  return answer;
}

// The reverse of ShapeLoadChannels: the settings are sent out as the channel values at the work
// block's frame, and the fields stay as they are.
std::int32_t ShapeUpdateChannels(std::uint32_t, void* record) {
  if (const std::int32_t e = TakeInstance(record)) return e;
  std::int32_t answer = 0;
  for (int k = 0; k < kShapeChannelCount; ++k) {
    const Channel& c = kChannels[k];
    HostChannelValueBlock b{};
    b.channel = gShape.params->channelHandles[k];
    b.type = c.colour ? kValueARGB : kValueREAL;
    b.frame = gShape.work->frame;
    std::uint16_t components[4];
    b.value = OutgoingValue(c, components);
    answer = ShapeCallHost(kHost_SCHN, sizeof b, &b);
  }
  return answer;
}

// ---------------------------------------------------------------- other handlers

std::int32_t ShapeInfo(std::uint32_t, void* record) {
  auto* r = static_cast<PlugInInfoRecord*>(record);
  // Read straight from the header, without ShapeEnsureInstance, so asking for information does not
  // create an instance.
  const auto* params = static_cast<const ShapeParams*>(r->header.data);
  r->id = kShapeMagic;
  r->version = kShapeVersion;
  SetCountedString(r->name, "Gandry");
  SetCountedString(r->rights, "Part of the suite's standard plug-ins.");
  SetCountedString(r->author, "The suite's developers");
  SetCountedString(r->description, "Builds planes, boxes, discs, cylinders, cones, spheres, tori, tubes and capsules.");
  // Before an instance exists, the flags of a new one.
  const bool infoFlag = !params || r->header.dataSize < std::int32_t(kShapeParamsSize) || params->infoFlag != 0;
  // The two values differ in one bit, 0x2, which follows infoFlag. A null or too short block
  // counts as set, and the order of the tests above keeps a null pointer from being read.
  r->flags = infoFlag ? 0x40000003u : 0x40000001u;
  return 0;
}

// The code is read at byte 48 and the text goes from byte 52. With its length byte the text takes
// at most 256 bytes, so it ends before byte 308, inside the 312 that kEntries gives for 'DESC'.
std::int32_t ShapeDescribeError(std::uint32_t, void* record) {
  auto* bytes = static_cast<unsigned char*>(record);
  std::int32_t code;
  std::memcpy(&code, bytes + 48, sizeof code);
  SetCountedString(*reinterpret_cast<PlugInCountedString*>(bytes + 52), PlugInSharedErrorText(code));
  return 0;
}

// What 'CHEK' answers is the table's.
std::int32_t ShapeCheck(std::uint32_t, void* record);

// A host that refuses the question counts as not being the renderer.
bool HostIsRenderer() {
  HostCreatorBlock b{};
  gShape.LastCallbackResult = ShapeCallHost(kHost_CREA, sizeof b, &b);
  return gShape.LastCallbackResult == 0 && b.kind == kHostKindRenderer;
}

std::int32_t ShapeFinish(std::uint32_t, void* record);

std::int32_t ShapeInit(std::uint32_t, void* record) {
  PlugInCallHeader& h = Header(record);
  // Tested before anything else because the steps below call the host through it.
  if (!h.callback) return kPlugInBadRecordErr;
  ShapeModuleInit();
  ShapeRefreshState(h);
  // 'INIT' on a live instance (the program reloading its channels) starts a
  // fresh work block: the table of the old one goes back first.
  if (h.secondData && h.secondSize >= std::int32_t(kShapeWorkSize)) ShapeFinish(0, record);
  // A refused allocation is the answer: the host then keeps no instance
  // without a valid record.
  if (const std::int32_t e = ShapeEnsureInstance(h, false, true)) return e;
  // Repeated because the blocks in the header may now be others than those seen by the first
  // refresh.
  ShapeRefreshState(h);
  gShape.renderHost = HostIsRenderer();
  // While this is 0, ShapeSetModel sends both the reset and the configuration; ShapeGenerate sets
  // it to 1.
  gShape.work->generated = 0;
  gShape.work->scratch = nullptr;
  return 0;
}

std::int32_t ShapeSetModel(std::uint32_t, void* record) {
  auto* r = static_cast<PlugInSetModelRecord*>(record);
  if (!r->header.callback) return kPlugInBadRecordErr;
  if (const std::int32_t e = TakeInstance(record)) return e;
  ShapeWork& w = *gShape.work;
  std::memcpy(w.matrixA, r->matrix[3], sizeof w.matrixA);
  std::memcpy(w.matrixB, r->matrix[4], sizeof w.matrixB);
  std::memcpy(w.matrixC, r->matrix[5], sizeof w.matrixC);
  Matrix4Invert(w.matrixA, w.inverseA);
  Matrix4Invert(w.matrixB, w.inverseB);
  Matrix4Invert(w.matrixC, w.inverseC);
  // Must be worked out before the two stores below, which overwrite the values it compares with.
  const bool changed = w.frame != r->frame || !(w.time == r->time);  // unordered counts as changed
  w.frame = r->frame;
  w.time = r->time;
  // Before the first generation the reset goes out on each call; afterwards only a new frame or
  // time brings it.
  if (changed || !w.generated) {
    HostResetBlock reset{};
    gShape.LastCallbackResult = ShapeCallHost(kHost_RSET, sizeof reset, &reset);
  }
  if (!w.generated) {
    HostConfigBlock config{};
    config.first = 5000;
    const std::uint8_t ones[3] = {1, 1, 1};
    std::memcpy(reinterpret_cast<unsigned char*>(&config) + 12, ones, sizeof ones);
    gShape.LastCallbackResult = ShapeCallHost(kHost_CFIG, sizeof config, &config);
  }
  return 0;
}

std::int32_t ShapeSettings(std::uint32_t, void* record) {
  const PlugInCallHeader& h = Header(record);
  // Unlike the channel handlers, this one does not create missing settings: the dialog needs a
  // block that is already there.
  if (!h.data || h.dataSize < std::int32_t(kShapeParamsSize)) return kPlugInBadRecordErr;
  return ShapeInterface(record);
}

// The host frees the two blocks; the scratch table kept between
// generations goes back with them rather than staying with the host until
// it quits.
std::int32_t ShapeFinish(std::uint32_t, void* record) {
  PlugInCallHeader& h = Header(record);
  // ShapeInit also calls this handler, so the state is refreshed here and the work block tested
  // below is the one gShape.work refers to.
  ShapeRefreshState(h);
  if (h.secondData && h.secondSize >= std::int32_t(kShapeWorkSize)) {
    // Only its own: a copy's block may still name its source's table.
    if (std::int32_t* own = ShapeOwnScratch(*gShape.work)) ShapeFree(own);
    // Both the ownership record and the pointer are cleared, so that a second 'FINI', or an 'INIT'
    // on the same block, does not free the table again.
    ShapeKeepScratch(*gShape.work, nullptr);
    gShape.work->scratch = nullptr;
  }
  return 0;
}

// Byte 56 lies inside the 64 that kEntries gives for the selectors answered here.
std::int32_t ShapeIgnore(std::uint32_t, void* record) {
  static_cast<unsigned char*>(record)[56] = 0;
  return 0;
}

// 'GENM' checks its record itself.
const PlugInEntrySelector kEntries[] = {
    {kPlugIn_BMAP, 64, false, ShapeIgnore},         {kPlugIn_GATR, 64, false, ShapeIgnore},
    {kPlugIn_GBLR, 64, false, ShapeIgnore},         {kPlugIn_GINF, 64, false, ShapeIgnore},
    {kPlugIn_RMAP, 64, false, ShapeIgnore},         {kPlugIn_TMAP, 64, false, ShapeIgnore},
    {kPlugIn_CHEK, 56, false, ShapeCheck},          {kPlugIn_DESC, 312, false, ShapeDescribeError},
    {kPlugIn_FINI, 48, true, ShapeFinish},          {kPlugIn_FCHN, 48, false, [](std::uint32_t, void*) { return 0; }},
    {kPlugIn_GENM, 0, false, ShapeGenerate},
    {kPlugIn_ICHN, 72, false, ShapeInitChannels},   {kPlugIn_INFO, 1088, false, ShapeInfo},
    {kPlugIn_INIT, 48, true, ShapeInit},            {kPlugIn_INTF, 48, false, ShapeSettings},
    {kPlugIn_LCHN, 80, false, ShapeLoadChannels},   {kPlugIn_SETM, 840, true, ShapeSetModel},
    {kPlugIn_UCHN, 72, false, ShapeUpdateChannels},
};

// Defined after kEntries because it reads that table, which in turn names this function; hence the
// separate declaration further up.
std::int32_t ShapeCheck(std::uint32_t, void* record) { return PlugInCheckSelector(kEntries, record); }

}  // namespace

// Prepares both blocks in local buffers, then has the host's blocks sized, and copies the buffers
// in last. A failure while sizing therefore returns before anything has been written into the
// blocks.
std::int32_t ShapeEnsureInstance(PlugInCallHeader& h, bool fromScratch, bool freshWork) {
  // Set first because the sizing below reaches the host through ShapeCallHost.
  gShape.callback = h.callback;
  gShape.refcon = h.refcon;
  alignas(ShapeParams) unsigned char params[kShapeParamsSize] = {};
  bool found = false, writeParams = false;
  if (h.data && h.dataSize >= std::int32_t(kShapeParamsSize) && !fromScratch) {
    std::uint32_t magic, version;
    std::memcpy(&magic, h.data, 4);
    std::memcpy(&version, static_cast<unsigned char*>(h.data) + 4, 4);
    const bool magicKnown = magic == kShapeMagic || magic == Atlas::ByteSwap32(kShapeMagic);
    // The byte order is judged from the version field; the magic is accepted either way round.
    const bool reversed = version == Atlas::ByteSwap32(kShapeOldVersion) || version == Atlas::ByteSwap32(kShapeVersion);
    if (magicKnown && (version == std::uint32_t(kShapeOldVersion) || version == Atlas::ByteSwap32(kShapeOldVersion))) {
      ShapeParams old;
      std::memcpy(&old, h.data, sizeof old);
      auto* converted = reinterpret_cast<ShapeParams*>(params);
      // The conversion is told which byte order it reads, and the swap then works on the converted
      // record. Swapping the input as well would turn the values round twice.
      ShapeParamsFromV4(old, reversed, converted);
      if (reversed) ShapeParamsSwap(converted);
      found = writeParams = true;
    } else if (magicKnown && (version == std::uint32_t(kShapeVersion) || version == Atlas::ByteSwap32(kShapeVersion))) {
      std::memcpy(params, h.data, sizeof params);
      if (reversed) {
        ShapeParamsSwap(reinterpret_cast<ShapeParams*>(params));
        // A swapped copy differs from the host's block and has to be written back. A current
        // record in native order is left alone unless the sizing replaces its block.
        writeParams = true;
      }
      found = true;
    }
  }
  // Reached for a missing or short block, an unknown magic or version, and a caller that asked for
  // fromScratch.
  if (!found) {
    // A new shape starts from the saved preferences, else the defaults.
    if (!ReadShapePrefs(reinterpret_cast<ShapeParams*>(params))) ShapeDefaultParams(reinterpret_cast<ShapeParams*>(params));
    writeParams = true;
  }

  alignas(ShapeWork) unsigned char work[kShapeWorkSize];
  bool writeWork = false;
  if (freshWork || !h.secondData || h.secondSize < std::int32_t(kShapeWorkSize)) {
    ShapeNewWork(reinterpret_cast<ShapeWork*>(work));
    writeWork = true;
  } else {
    // Saved before the sizing, which may replace the block; the contents are then restored from
    // this copy.
    std::memcpy(work, h.secondData, sizeof work);
  }

  PlugInBlocksChanged changed;
  if (const std::int32_t e = PlugInSizeInstanceBlocks(h, kShapeParamsSize, kShapeWorkSize, ShapeCallHost, changed))
    return e;
  // A replaced block needs its contents even when nothing was converted: a current record in an
  // oversized block is found intact, yet must be copied into the new one.
  if (changed.data) writeParams = true;
  if (changed.second) writeWork = true;
  if (writeParams) std::memcpy(h.data, params, sizeof params);
  if (writeWork) std::memcpy(h.secondData, work, sizeof work);
  return 0;
}

std::int32_t ShapeMain(std::uint32_t selector, std::uint32_t size, void* record) {
  // The marker shows whether the shared state has been set up, so this normally runs on the first
  // call only.
  if (!gShape.Marked(kShapeMagic, kShapeStateMarker)) ShapeModuleInit();
  return PlugInDispatchSelector(kEntries, selector, size, record, kPlugInUnsupportedErr);
}
