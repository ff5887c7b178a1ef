// Map set-up: a group's map description and options become a map record.
#include "renderer/Source/MapSetup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

// Builds a TextureMapRec from a map description, its options and the group's attributes, and links
// it to the group, or makes none when the frame would not show it. SetupMap first finds the file
// and resolves special names containing $, then applies the frame's switches, allocates the
// record, works out which shading values the map changes, and only then fills in the buffer,
// matrices, projection and thread states. Until the buffer takes over the file record, an early
// exit has to release it. The helpers read the frame's settings from gRenderScene, so those must
// be in place before a map is set up.
constexpr ModuleTag kTextureTag = Atlas::MakeFourCC("TRTN");

// The frame switches of the map set-up.
struct Switches {
  // FrameSwitches fills these by position, so a field that is added or moved here has to move in
  // its return list as well.
  bool texture, reflection, a, b, c, d, e, f, g, h, i;
};

Switches FrameSwitches() {
  const RenderScene& s = gRenderScene;
  auto enabled = [&](int bit) { return ((s.modeEnables >> bit) & 1) != 0; };
  const CameraPreferences& p = RendererPreferences();
  return {s.shadingSwitchA, s.shadingSwitchB, enabled(30), enabled(29), enabled(28), s.shadingSwitchD,
          enabled(27),      enabled(26),      enabled(25), p.rtReflection, p.rtRefraction};
}

bool Bit(std::uint32_t word, int bit) { return ((word >> bit) & 1) != 0; }

// Whether a new-style channel is rendered by the frame.
bool ChannelOn(std::uint32_t channel, const Switches& s) {
  switch (channel) {
    case 14: case 21: case 28: return s.reflection;
    case 1: case 27: return s.a;
    // Channel 3 needs two switches at once; with either one off the map is dropped.
    case 3: return s.b && s.d;
    case 11: case 12: case 18: case 19: return s.c;
    case 0: case 4: case 15: case 22: return s.d;
    case 13: case 20: return s.e;
    case 6: case 16: case 23: return s.f;
    case 17: case 24: return s.g;
    case 25: return s.h;
    case 26: return s.i;
    default: return true;
  }
}

// An old-style RGB or alpha mode that the frame does not render becomes 1.
std::uint32_t OldRgbMode(std::uint32_t mode, const Switches& s) {
  const bool on = mode == 4 ? s.a : mode == 7 ? s.e : mode == 8 ? s.reflection : mode == 9 || mode == 11 ? s.d
                : mode == 10 ? s.f : mode == 12 ? s.c : mode == 13 ? s.h : mode == 14 ? s.i : true;
  // Mode 9 with switch d off becomes 1, for example. When both the RGB and the alpha mode end up
  // as 1, SetupMap drops the map.
  return on ? mode : 1;
}
std::uint32_t OldAlphaMode(std::uint32_t mode, const Switches& s) {
  const bool on = mode == 4 ? s.e : mode == 5 ? s.reflection : mode == 6 || mode == 8 ? s.d : mode == 7 ? s.f
                : mode == 9 ? s.c : mode == 10 ? s.h : mode == 11 ? s.i : true;
  return on ? mode : 1;
}

// Collects the shading values that an old-style map changes, one bit for each. RGB mode 3 with
// alpha mode 2 gives bits 21 and 0, or 0x200001. Both modes may name the same bit, as RGB 7 and
// alpha 4 do with bit 2.
std::uint32_t OldStyleMask(std::uint32_t rgb, std::uint32_t alpha) {
  std::uint32_t m = 0;
  switch (rgb) {
    case 3: m |= 1u << 21; break;
    case 5: m |= 1u << 0; break;
    case 6: m |= 1u << 1; break;
    case 7: m |= 1u << 2; break;
    case 8: m |= 1u << 4; break;
    case 9: m |= 1u << 22; break;
    case 10: m |= (1u << 24) | (1u << 5); break;
    case 11: m |= 1u << 8; break;
    case 12: m |= 1u << 6; break;
    default: break;
  }
  static constexpr int kAlphaBits[12] = {-1, -1, 0, 1, 2, 4, 3, 5, 8, 6, -1, -1};
  if (alpha < 12 && kAlphaBits[alpha] >= 0) m |= 1u << kAlphaBits[alpha];
  return m;
}

// The low five bits select the channel and bit 7 adds mask bit 22 on its own. Mode 0x8C is channel
// 12 with bit 7, so the mask is bits 1 and 22, or 0x400002. Channels marked -1 add nothing, which
// is why SetupMap has to track displacement on channel 1 separately.
std::uint32_t NewStyleMask(std::uint32_t mode) {
  static constexpr int kChannelBits[32] = {-1, -1, -1, 22, 22, 23, 24, 21, 20, 19, 0, 6, 1, 2, 4, 3,
                                           5,  7,  10, 13, 11, 12, 9,  14, 15, -1, -1, -1, -1, -1, -1, -1};
  std::uint32_t m = Bit(mode, 7) ? 1u << 22 : 0;
  const int bit = kChannelBits[mode & 31];
  if (bit >= 0) m |= 1u << bit;
  return m;
}

bool Contains(const std::string& name, const char* special) { return name.find(special) != std::string::npos; }

// The first effects channel (1-3) whose role is `role`; 0 when none.
int ChannelWithRole(std::int32_t role) {
  for (int k = 1; k <= 3; ++k)
    if (gRenderScene.efxChannelRole[k - 1] == role) return k;
  return 0;
}
bool ChannelInUse(int k) { return gRenderScene.efxChannelRole[k - 1] >= 0; }

// The source of an effects channel name; 0 when the map is not made.
std::uint32_t WarpSource(int own, int second, int third) {
  if (ChannelInUse(own)) return std::uint32_t(own + 1);
  if (!gRenderScene.efxSubstitution) return 0;
  if (ChannelInUse(second)) return std::uint32_t(second + 1);
  if (ChannelInUse(third)) return std::uint32_t(third + 1);
  return 0;
}

// Steps of the special names: false when the map is not made.  `file` is
// released when the map has no file of its own.
bool SpecialSource(const std::string& name, bool reflection, MapDescription* d, UFFileRec** file,
                   std::uint32_t* source) {
  const RenderScene& s = gRenderScene;
  struct Effect {
    const char* names[2];
    int kind;  // 0 main alpha, 1-3 a warp channel, 4 program, 5 preview, 6 auxiliary
  };
  static constexpr Effect kEffects[] = {{{"$MAINALPHA$", "$WIPE$"}, 0}, {{"$WARP1$", nullptr}, 1},
                                        {{"$WARP2$", nullptr}, 2},      {{"$WARP3$", nullptr}, 3},
                                        {{"$PROGRAM$", nullptr}, 4},    {{"$PREVIEW$", nullptr}, 5},
                                        {{"$AUX1$", "$AUX$"}, 6}};
  // The loop does not stop at a match: if a name contains several of the markers, the last one in
  // the table decides the source.
  for (const Effect& e : kEffects) {
    if (!Contains(name, e.names[0]) && !(e.names[1] && Contains(name, e.names[1]))) continue;
    // The caller's pointer is cleared together with the release, so that its own clean-up and the
    // map's buffer do not see the released record.
    if (s.efxSubstitution || !s.EfxOutput) {
      UFReleaseFile(*file);
      *file = nullptr;
    }
    if (!s.EfxOutput) return false;
    switch (e.kind) {
      case 0: *source = 1; break;
      case 1: *source = WarpSource(1, 2, 3); break;
      case 2: *source = WarpSource(2, 1, 3); break;
      case 3: *source = WarpSource(3, 1, 2); break;
      default: {
        // Kinds 4, 5 and 6 look for the channel whose role is 0, 1 or 2. If no channel has the
        // role, an error is reported and the map is not made.
        const std::int32_t role = e.kind - 4;
        const int k = ChannelWithRole(role);
        if (!k) {
          UEInternalError(0, 13 + role, role, nullptr);
          return false;
        }
        *source = std::uint32_t(k + 1);
        break;
      }
    }
    if (*source == 0) return false;
  }
  // A cubic reflection set: the description's rectangle as six faces.
  if (reflection && Contains(name, "$CUBIC$")) {
    const SRect& r = d->rect294;
    // Changes the description itself, so the projection may only be read from it after this step.
    d->value36 = 4;
    d->triple302[0] = (r.right - r.left) / 2.0 - r.left;
    d->triple302[1] = (r.bottom - r.top) / 2.0 - r.top;
    d->triple302[2] = 0;
    // Half the rectangle: 300 for a width of 600, which SetProjection then divides by the width to
    // get a scale of 0.5.
    d->triple338[0] = (r.right - r.left) / 2.0;
    d->triple338[1] = (r.bottom - r.top) / 2.0;
    d->triple338[2] = 1;
  }
  return true;
}

// The image's file record: by name (in its folder) or by file-table index.
UFFileRec* MapFile(const MapDescription* d) {
  UFFileRec* file = nullptr;
  bool made;
  // The names are Pascal strings, so a first byte of 0 means no name and the file-table index is
  // used.
  if (d->name262[0] != 0) {
    char folder[256], name[256];
    // A Pascal string has at most 255 characters, which fits these buffers with the terminator.
    // Folder and name are joined as they are, so the folder has to bring its own separator.
    PStrPToC(d->name378, folder);
    PStrPToC(d->name262, name);
    made = UFGetPathFile((std::string(folder) + name).c_str(), &file);
  } else {
    made = UFGetReference(gControlFile, d->int374, &file);
  }
  if (!made) {
    UFReleaseFile(file);
    return nullptr;
  }
  return file;
}

// Upper-cases the ASCII letters only, so that the special names are found whatever their case in
// the file name.
std::string UpperName(const UFFileRec* file) {
  unsigned char name[256];
  UFGetName(file, name);
  std::string out(reinterpret_cast<const char*>(name + 1), name[0]);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// At least 1, so the block of thread states never has size 0.
std::int32_t ThreadCount() { return std::max(HostRecordGet32(kHRThreadCount), 1); }

void ToFloats(const Matrix4& m, float out[16]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<float>(m.m[i][j]);
}

// The upper 3x3 of a matrix as a 4x4 without translation.
Matrix4 Rotation(const Matrix3& r) {
  Matrix4 m = kIdentityMatrix4;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] = r.m[i][j];
  return m;
}

void SetMatrices(TextureMapRec* map, const MapDescription* d, bool reflection) {
  Matrix4 placement;
  XMatrix4ToMatrix4(&d->matrix1, &placement);
  Matrix3 upper, inverse;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) upper.m[i][j] = placement.m[i][j];
  // A placement that cannot be inverted stands in for its own inverse, so the normals then use its
  // plain transpose.
  if (!InvertMatrix3(&inverse, &upper)) inverse = upper;
  // Normals need the transposed inverse to stay perpendicular under uneven scaling: a placement
  // that doubles x halves the x of a normal.
  Matrix3 normal;  // the transposed inverse
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) normal.m[i][j] = inverse.m[j][i];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) map->normalTransform[3 * i + j] = static_cast<float>(normal.m[i][j]);

  Matrix4 transform = placement;
  if (reflection) {
    const CameraRec& camera = gRenderScene.camera;
    if (map->projection == 1) {
      // For projection 1 the way out of eye space is the full inverse view matrix, followed by the
      // normal transform instead of the placement.
      transform = camera.inverseViewMatrix;
      const Matrix4 n = Rotation(normal);
      AppendMatrix4(&transform, &n);
    } else {
      // The reflected direction goes from eye space back into the world first.
      Matrix3 cameraTransposed;
      // The transpose undoes the camera's turn without an inversion, which holds as long as the
      // view's upper 3x3 is a pure rotation.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) cameraTransposed.m[i][j] = camera.viewMatrix.m[j][i];
      transform = Rotation(cameraTransposed);
      AppendMatrix4(&transform, &placement);
    }
  }
  ToFloats(transform, map->transform);
}

void SetProjection(TextureMapRec* map, const MapDescription* d) {
  const RenderScene& s = gRenderScene;
  // Screen maps ignore the description's rectangle and triples. A scale step is one subsample of
  // the frame: 800 pixels with a SubsampleCount of 2 give 1/1600. These steps are the neighbour
  // distances that ScreenAligned uses.
  if (map->projection == 5) {
    map->offsetU = map->offsetV = 0.5f;
    map->offsetW = 0;
    map->scaleU = 1.0f / static_cast<float>(s.options.width * s.SubsampleCount);
    map->scaleV = -1.0f / static_cast<float>(s.options.height * s.SubsampleCount);
    map->scaleW = 1;
    return;
  }
  const SRect& r = d->rect294;
  const double width = r.right - r.left, height = r.bottom - r.top;
  // Offsets are measured from the rectangle's corner and then divided by its size. With left 100,
  // right 300 and an offset of 200, u gets (200 - 100) / 200 = 0.5.
  double offsetU = d->triple302[0] - r.left, offsetV = d->triple302[1] - r.top, offsetW = d->triple302[2];
  double scaleU = d->triple338[0], scaleV = d->triple338[1], scaleW = d->triple338[2];
  if (width != 0 && height != 0) {
    offsetU /= width;
    scaleU /= width;
    offsetV /= height;
    scaleV /= height;
    // These projections scale w as well, by half the height: a scale of 1 over a height of 200
    // becomes 0.01. Projection 9 keeps its w offset undivided.
    if (map->projection == 1 || map->projection == 4 || map->projection == 9) {
      scaleW = d->triple338[2] / (height / 2);
      if (map->projection != 9) offsetW = d->triple302[2] / height;
    }
  }
  map->offsetU = float(offsetU);
  map->offsetV = float(offsetV);
  map->offsetW = float(offsetW);
  map->scaleU = float(scaleU);
  map->scaleV = float(scaleV);
  map->scaleW = float(scaleW);
}

// The texel readers' edge modes: 0 none, 1 clamp, 2 repeat, 3 mirror.  The
// description's low bit is its "repeat" flag, so it reads as 2, not 1 (the
// readers would clamp it).
std::int32_t RepeatMode(std::uint32_t flags, int high, int middle, int low) {
  // For U, called with bits 15, 10 and 4, flags 0x8400 give 3, 0x8000 and 0x0010 both give 2, and
  // 0 gives 0. The middle bit counts only together with the high one.
  if (Bit(flags, high)) return Bit(flags, middle) ? 3 : 2;
  return Bit(flags, low) ? 2 : 0;
}

// Adds at the tail, so maps keep the order in which they were set up, which is also the order
// GroupEnvironmentColour blends them in. The cast relies on a map record beginning with the
// attachment's fields.
void Append(GroupRec* g, TextureMapRec* map) {
  auto* a = reinterpret_cast<GroupAttachment*>(map);
  a->next = nullptr;
  if (g->lastAttachment) {
    g->lastAttachment->next = a;
  } else {
    g->attachments = a;
  }
  g->lastAttachment = a;
}

// The light that projects the map, and its matrix taken into the frame.
void SetInstance(GroupRec* g, TextureMapRec* map, MapOptions* o) {
  // A negative index means no light. A map that already has its light keeps it when it is set up
  // again, and the options keep their matrix.
  if (o->lightIndex < 0 || map->instance) return;
  // Any light of the frame: the separate lights are kept in a list of their own.
  LightRec* light = nullptr;
  for (LightRec* list : {gRenderScene.lights, gRenderScene.separateLights})
    for (LightRec* l = list; l && !light; l = l->next)
      if (l->index == o->lightIndex) light = l;
  if (!light) return;
  map->instance = light;
  map->instanceMatrix = o->lightMatrix;
  // The matrix now belongs to the map and ReleaseMapBlocks frees it; clearing the option keeps it
  // from having two owners.
  o->lightMatrix = nullptr;
  if (!map->instanceMatrix) return;
  // While the records are read, modelToCamera holds the model's own transform.
  const CameraRec& camera = gRenderScene.camera;
  // Steps are appended in order: out of eye space, through the inverse of the model's transform,
  // through the light's own matrix, and back through the view. A model transform that cannot be
  // inverted counts as identity.
  Matrix4 m = camera.inverseViewMatrix, modelInverse, own;
  if (!InvertMatrix4(&modelInverse, &g->modelToCamera)) modelInverse = kIdentityMatrix4;
  // The block is read and rewritten as a whole Matrix4, so it must be at least that large.
  std::memcpy(&own, map->instanceMatrix, sizeof own);
  AppendMatrix4(&m, &modelInverse);
  AppendMatrix4(&m, &own);
  AppendMatrix4(&m, &camera.viewMatrix);
  std::memcpy(map->instanceMatrix, &m, sizeof m);
}

}  // namespace

// Leaves the record itself allocated; SetupMap releases it separately after this call.
void ReleaseMapBlocks(TextureMapRec* map) {
  FinishMap(map);
  ReleaseMemoryBlock(map->attributes);
  map->attributes = nullptr;
  ReleaseMemoryBlock(map->instanceMatrix);
  map->instanceMatrix = nullptr;
}

// Null attributes mark a reflection map. With an existing record the map is set up again in place:
// the record is neither allocated nor linked a second time, and it is disabled instead of freed
// when the frame has no use for it.
void SetupMap(GroupRec* g, MapDescription* d, MapOptions* o, const GATRRecord* attributes, TextureMapRec* existing) {
  const auto flags = static_cast<std::uint16_t>(d->value0);
  const auto mode = static_cast<std::uint16_t>(d->value2);
  const bool reflection = attributes == nullptr;
  const Switches sw = FrameSwitches();
  // Comes before anything is acquired, so there is nothing to release, and an existing record
  // stays exactly as it was.
  if (Bit(flags, 0)) return;

  UFFileRec* file = MapFile(d);
  if (!file) return;
  const std::string name = UpperName(file);
  if (!reflection && (name.rfind("~~", 0) == 0 || name.rfind("%%", 0) == 0)) {
    UFReleaseFile(file);
    return;
  }
  std::uint32_t source = 0;
  // False covers both an unknown or unused effects channel and a frame without effects output; no
  // record has been allocated by then.
  if (name.find('$') != std::string::npos && !SpecialSource(name, reflection, d, &file, &source)) {
    UFReleaseFile(file);
    return;
  }
  const SRect rect = d->rect294;
  // Drops rectangles without area, which also keeps the later divisions by width and height away
  // from zero.
  if ((reflection ? !sw.reflection : !sw.texture) || rect.left >= rect.right || rect.top >= rect.bottom) {
    UFReleaseFile(file);
    return;
  }

  TextureMapRec* map = existing;
  if (!map) {
    map = static_cast<TextureMapRec*>(AllocateMemoryBlock(sizeof(TextureMapRec)));
    const std::uint64_t statesSize = std::uint64_t(ThreadCount()) * sizeof(MapThreadState);
    auto* states = map ? static_cast<MapThreadState*>(AllocateMemoryBlock(statesSize)) : nullptr;
    // The states are only requested once the record was obtained, so this one test catches either
    // failure.
    if (!states) {
      ReleaseMemoryBlock(map);
      UEMemoryError(kTextureTag, 4, sizeof(TextureMapRec), nullptr);
      UFReleaseFile(file);
      return;
    }
    // The later steps depend on the zeroes: a null attributes or instance pointer is how they tell
    // that the map does not own one yet.
    std::memset(map, 0, sizeof *map);
    std::memset(states, 0, statesSize);
    map->threadStates = states;
  }
  // Counts the states from the size of their block rather than from the current thread count, so a
  // record made earlier for fewer threads is not overrun.
  const std::int32_t threads = map->threadStates ? static_cast<std::int32_t>(GetBlockSize(map->threadStates) /
                                                                             sizeof(MapThreadState))
                                                 : 0;

  // The map gets attributes of its own only if flag 8 asks for them and they hold something. A
  // block from an earlier set-up is reused, and if a new one cannot be allocated the error is
  // reported and the map goes on without.
  if (!reflection && Bit(flags, 8) && (attributes->flags0 != 0 || attributes->flags78 != 0)) {
    if (!map->attributes) {
      map->attributes = static_cast<GroupAttributes*>(AllocateMemoryBlock(sizeof(GroupAttributes)));
      if (!map->attributes) UEMemoryError(kTextureTag, 5, sizeof(GroupAttributes), nullptr);
    }
    if (map->attributes) GATRToAttributes(attributes, map->attributes);
  }
  for (std::int32_t t = 0; t < threads; ++t) {
    map->threadStates[t].scratch0 = map->threadStates[t].scratch2 = 0;
    map->threadStates[t].scratch1 = nullptr;
  }
  map->source = source;

  const auto projection = static_cast<std::uint16_t>(d->value36);
  // Cube and screen reflections are sampled without looking at the source, so an effects source
  // would be ignored there.
  bool usable = !reflection || source == 0 || (projection != 4 && projection != 5);
  // Stays 31 for an old-style map, and the steps below use that value to tell the two styles
  // apart.
  std::uint32_t channel = 31;
  if (Bit(flags, 2)) {
    map->modeHigh = map->modeLow = 1;
    map->shaderMode = mode;
    channel = mode & 31;
    // Channel 0 does nothing by itself; only bit 7 gives such a map an effect.
    if (channel == 0 && !Bit(mode, 7)) usable = false;
    if (!ChannelOn(channel, sw)) usable = false;
    // Channels 1 and 27 work by this amount, so at zero they would change nothing.
    if ((channel == 1 || channel == 27) && d->real410 == 0) usable = false;
    if (!sw.d) map->shaderMode &= ~0x80u;
  } else {
    // The old style packs two modes in one word: 0x0302 is RGB mode 3 with alpha mode 2. Values
    // out of range are reported, but set-up carries on with them.
    map->modeHigh = mode >> 8;
    map->modeLow = mode & 0xFF;
    if (map->modeHigh < 1 || map->modeHigh > 14) UEInternalError(kTextureTag, 6, std::int32_t(map->modeHigh), nullptr);
    if (map->modeLow == 0 || map->modeLow > 11) UEInternalError(kTextureTag, 7, std::int32_t(map->modeLow), nullptr);
    map->shaderMode = 31;
    map->modeHigh = OldRgbMode(map->modeHigh, sw);
    map->modeLow = OldAlphaMode(map->modeLow, sw);
    if (map->modeLow == 1 && (map->modeHigh == 1 || map->modeHigh == 2)) usable = false;
  }

  map->projection = projection;
  if (projection > 9) UEInternalError(kTextureTag, 8, projection, nullptr);
  std::uint32_t mask = 0;
  const RenderScene& s = gRenderScene;
  // Displacement moves the surface without setting a mask bit, so it is tested next to the mask;
  // otherwise a purely displacing map would be dropped as having no effect.
  const bool displacing = channel == 1 && o->displacement != 0;
  if (usable && !reflection) {
    if (channel == 31) {
      mask = OldStyleMask(map->modeHigh, map->modeLow);
      if (map->attributes) SetMapAttributeFlags(&g->attributes, map->attributes, &mask);
    } else {
      mask = NewStyleMask(map->shaderMode);
    }
    if (s.templateLayer != 0) {
      // Groups on the template layer keep mask bits 19, 20 and 22, other groups bit 22 alone. A
      // map left with no bits is dropped unless it displaces.
      mask &= g->layer == s.templateLayer ? (1u << 19) | (1u << 20) | (1u << 22) : 1u << 22;
      if (mask == 0 && !displacing) usable = false;
    } else {
      // A map whose only effect is bit 19 serves the template layer alone, so other renders leave
      // it out.
      if (mask == 1u << 19) usable = false;
      if (s.options.reducedMode) {  // the quick render
        mask &= 1u << 22;
        if (mask == 0 && !displacing) usable = false;
      }
    }
  }
  if (usable && reflection && (s.templateLayer != 0 || s.options.reducedMode)) usable = false;

  if (!usable) {
    UFReleaseFile(file);
    if (existing) {
      // An existing record is still linked to its group, so it cannot be freed here; the flag
      // makes look-ups pass over it. A new one has not been linked yet and is released whole.
      existing->flags = (existing->flags | kMapDisabled) & ~kMapActive;
    } else {
      ReleaseMapBlocks(map);
      ReleaseMemoryBlock(map);
    }
    return;
  }
  map->modifyMask = mask;

  // Files and options.  A map set up again keeps what it owns unless the
  // options bring a replacement.
  MapBuffer& b = map->buffer;
  FinishComposite(&b);
  // From here on the buffer holds the file record, and this function no longer releases it. It is
  // null for a map fed by an effects channel whose file was let go.
  b.file = file;
  // A missing alpha file costs the map only its separate alpha, not the image.
  if (file && o->alphaIndex != 0 && !UFGetReference(gControlFile, std::int32_t(o->alphaIndex), &b.alphaFile)) {
    UFReleaseFile(b.alphaFile);
    b.alphaFile = nullptr;
  }
  b.reserved[0] = b.reserved[1] = 0;
  b.effectId = o->effectId;
  if (o->effectData) {
    // The comparison keeps a block that the options hand back unchanged from being freed while
    // still in use. Clearing the option afterwards passes ownership to the buffer.
    if (b.effectData != o->effectData) ReleaseMemoryBlock(b.effectData);
    b.effectData = o->effectData;
    o->effectData = nullptr;
  }
  if (o->hdri) {
    if (b.hdri != o->hdri) ReleaseMemoryBlock(b.hdri);
    b.hdri = o->hdri;
    o->hdri = nullptr;
  }

  SetMatrices(map, d, reflection);
  map->value = static_cast<float>(d->real410);
  b.frameIndex = static_cast<std::uint32_t>(d->int614);
  map->seaLevel = o->seaLevel;
  map->displacement = o->displacement;
  // The quick render puts 0.5 in place of a clip threshold that is zero or negative.
  map->clipThreshold = s.options.reducedMode && o->clipThreshold <= 0 ? 0.5f : o->clipThreshold;
  std::copy(o->falloff, o->falloff + 3, map->falloff);
  map->opacity = o->opacity;
  map->blend = o->blend;
  // Written so that a NaN also falls back to the smallest blur, which keeps footprints above zero.
  map->minBlur = d->real622 > 0.0001f ? d->real622 : 0.0001f;
  b.useRect = b.imageRect = LRect{rect.top, rect.left, rect.bottom, rect.right, rect.right - rect.left,
                                  rect.bottom - rect.top};
  b.useWidth = static_cast<float>(rect.right - rect.left);
  b.useHeight = static_cast<float>(rect.bottom - rect.top);
  // Has to run before SetProjection, which would carry a zero or non-finite scale into the map.
  for (double& scale : d->triple338)
    if (!std::isfinite(scale) || scale == 0) scale = 1;
  SetProjection(map, d);

  // The flags are built from nothing, so a record disabled by an earlier set-up becomes active
  // again.
  std::uint32_t f = kMapActive;
  if (!reflection) {
    if (displacing) f |= kMapDisplaces;
    if (o->falloff[0] > 0 || o->falloff[1] > 0 || o->falloff[2] > 0) f |= kMapFalloff;
    if (projection == 4 || projection == 10 || projection == 11) f |= kMapAxisPerSample;
    if (d->real410 != 0 && (channel == 1 || channel == 27 || (channel == 31 && map->modeHigh == 4)))
      f |= kMapNeedsBumpFrame;
    if (map->attributes) f |= kMapHasAttributes;
  } else {
    f |= kMapReflection;
  }
  if (projection == 1 || projection == 4) f |= kMapPerVertex;
  if (Bit(flags, 5)) f |= kMapFootprintFromNeighbours;
  if (Bit(flags, 13)) f |= kMapNoDepthRange;
  map->flags = f;
  b.invertAlpha = Bit(flags, 1);
  b.invertColour = Bit(flags, 7);
  b.invert = b.invertAlpha || b.invertColour;
  b.interpolate = Bit(flags, 11);
  // Only new-style reflection maps with neither bit 13 nor bit 14 in their mode ignore alpha.
  // SampleImage tests this before its alpha-map bit, so the two have to agree.
  b.noAlpha = reflection && Bit(flags, 2) && !Bit(mode, 13) && !Bit(mode, 14);
  const bool cubic = reflection && projection == 4;
  // Positions past a cube face's edge continue on the neighbouring face, so repeating within the
  // face is switched off.
  b.repeatU = cubic ? 0 : RepeatMode(flags, 15, 10, 4);
  b.repeatV = cubic ? 0 : RepeatMode(flags, 14, 9, 3);
  b.faceCount = cubic ? 6 : 1;
  for (std::int32_t t = 0; t < threads; ++t) {
    MapThreadState& st = map->threadStates[t];
    st.flags = f;
    st.u = st.v = st.w = st.uLeft = st.vLeft = st.wLeft = st.uUp = st.vUp = st.wUp = 0;
    st.sw = st.sh = st.minFootprint = map->minBlur;
    st.tangent[0] = 1;
    st.tangent[1] = st.tangent[2] = 0;
    st.bitangent[0] = st.bitangent[2] = 0;
    st.bitangent[1] = 1;
    // CalcReflectionRT uses this weight without setting it, so it must hold the opacity before the
    // first ray hit.
    st.weight = map->opacity;
  }
  std::fill(std::begin(b.pages), std::end(b.pages), nullptr);
  std::fill(std::begin(b.palettes), std::end(b.palettes), nullptr);
  const std::uint32_t samples = static_cast<std::uint16_t>(d->value626);
  // No sample count means 5, which gives scales of 0.2 and 0.04 and a reach of 1.5 * 25 = 37.5.
  b.blurSamples = samples ? samples : 5;
  const float n = static_cast<float>(b.blurSamples);
  b.blurScale = 1 / n;
  b.blurScale2 = 1 / (n * n);
  b.blurReach = 1.5f * n * n;
  b.depth = b.pageColumns = 0;
  // Only a new record is linked. Appending one already in the list would clear its next pointer
  // and cut off the maps behind it.
  if (!existing) {
    map->recordSize = sizeof(TextureMapRec);
    map->kind = reflection ? kAttachReflectionMap : kAttachTextureMap;
    Append(g, map);
  }
  SetInstance(g, map, o);
}

void SetMapAttributeFlags(const GroupAttributes* group, GroupAttributes* map, std::uint32_t* mask) {
  const Switches sw = FrameSwitches();
  // Word 54 holds one bit for each group of values the map sets. Bits for effects the frame does
  // not render are cleared and the word is written back, so the map's attributes change along with
  // the mask.
  std::uint32_t sets = map->Bits(54);
  if (!sw.c) sets &= ~(1u << 5);
  if (!sw.d) sets &= ~((1u << 7) | (1u << 8) | (1u << 11));
  if (!sw.e) sets &= ~(1u << 13);
  if (!sw.f) sets &= ~(1u << 8);
  if (!sw.reflection) sets &= ~(1u << 9);
  map->SetBits(54, sets);
  // Exact comparison; NaN counts as a change.
  struct Rule {
    int set;
    int words[4];  // -1 ends the list
    int bit;
  };
  // Ties a set bit to the words it covers and the mask bit they raise. If set bit 14 is on and
  // word 3 is 0.2 in the map but 0.5 in the group, mask bit 1 is raised. The entry for set bit 6
  // uses all four places and needs no end mark.
  static constexpr Rule kRules[] = {
      {14, {3, 4, 5, -1}, 1},   {13, {6, 7, 8, -1}, 2},   {13, {33, -1}, 23}, {12, {36, -1}, 16},
      {11, {9, 10, 11, -1}, 3}, {11, {31, -1}, 22},       {10, {37, -1}, 17}, {9, {12, 13, 14, -1}, 4},
      {8, {18, 19, 20, -1}, 5}, {8, {34, -1}, 24},        {7, {47, -1}, 25},  {6, {15, 16, 17, 32}, 8},
      {5, {21, 22, 23, -1}, 6}, {4, {38, -1}, 18},        {3, {39, -1}, 16}};
  auto differs = [&](const Rule& r) {
    for (int k : r.words)
      if (k >= 0 && !(map->word[k] == group->word[k])) return true;
    return false;
  };
  // Set bit 15 raises mask bits 21 and 0 without comparing values, unlike the rules of the table.
  if (Bit(sets, 15)) *mask |= (1u << 21) | 1u;
  // A rule needs both its set bit and a real difference: a value the map sets to what the group
  // already has raises nothing. Bits are only added, so those from OldStyleMask remain.
  for (const Rule& r : kRules)
    if (Bit(sets, r.set) && differs(r)) *mask |= 1u << r.bit;
}
