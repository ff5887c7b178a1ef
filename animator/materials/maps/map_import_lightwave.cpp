/*
 * Turns a pending MapImportLightWave step into the map record's own fields.
 * MapImportApplyLightWave decodes the step's blocks, makes the map a shader map or an image map,
 * then writes role, projection, placement, sizes and flags, and last rebuilds the channels so that
 * they carry those values. The image or shader is settled first, because its width and height feed
 * the sizes and because a false return there keeps the step pending. The exported parts decode the
 * step again for themselves, so they share only the map and, for images, the two caches.
 */
#include "animator/materials/maps/map_import_lightwave.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "animator/materials/maps/map_imports.h"
#include "animator/materials/maps/shader_values.h"
#include "animator/media/vid_file_info.h"
#include "animator/plugin_host/shader_parameters.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_stored_path.h"
#include "base/fourcc.h"
#include "base/string_lists.h"

using Atlas::MakeFourCC;

namespace {

constexpr std::int16_t kNamesList = 30000, kShaderNameItem = 43;

bool Bit(std::uint32_t word, int bit) { return (word >> bit) & 1u; }
void SetBit(std::uint32_t& word, int bit, bool on) { word = on ? word | 1u << bit : word & ~(1u << bit); }
// Divisor guard: an extent of 0 divides as 1, so the quotient stays finite.
double NonZero(double v) { return v == 0 ? 1.0 : v; }

// What the role code alone decides. The values go into the map unchanged, bit4 as bit 4 of
// mapFlags.
struct RoleSettings {
  std::int16_t role, mapType;
  bool bit4;
  std::int32_t multiplyLevel;
};

// LWMR and LWRF are the only codes with role 2, and ShaderForMap tests for the same two, so a
// change here has to be made there too. An unlisted code gets the LWMC values except that bit4 is
// set.
RoleSettings SettingsOf(std::uint32_t code) {
  switch (code) {
    case MakeFourCC("LWMB"): return {1, 1, true, 0};
    case MakeFourCC("LWMC"): return {1, 5, false, 0};
    case MakeFourCC("LWMD"): return {1, 5, true, 1};
    case MakeFourCC("LWML"): return {1, 9, true, 0};
    case MakeFourCC("LWMR"): return {2, 12, true, 0};
    case MakeFourCC("LWMS"): return {1, 7, true, 0};
    case MakeFourCC("LWMT"): return {1, 8, true, 0};
    case MakeFourCC("LWRF"): return {2, 11, true, 0};
    default: return {1, 5, true, 0};
  }
}

// Everything the conversion reads of the step, decoded once.
struct Settings {
  std::uint32_t code = 0;
  bool hasSurface = false, hasProcedural = false, hasReflection = false;
  LightWaveSurfaceBlock surface;
  LightWaveProceduralBlock procedural;
  LightWaveReflectionBlock reflection;
  std::string image, alpha;
};

// The length decides, not a terminator, so a zero byte inside the block stays in the string.
std::string Text(const Atlas::ByteBlock& block) {
  return block.IsEmpty() ? std::string()
                         : std::string(reinterpret_cast<const char*>(block.Bytes()), std::size_t(block.Length()));
}

// A block that does not decode only leaves its flag false; the other blocks are still used.
Settings Decode(const MapImportLightWave& step) {
  Settings s;
  s.code = step.roleCode;
  s.hasSurface = LightWaveDecode(step.surface, &s.surface);
  s.hasProcedural = LightWaveDecode(step.procedural, &s.procedural);
  s.hasReflection = LightWaveDecode(step.reflection, &s.reflection);
  s.image = Text(step.imageName);
  s.alpha = Text(step.alphaName);
  return s;
}

// Cleaning comes before the cache lookup, so stored spellings that clean to the same bytes ask for
// the same entry. sizeWord may be null, as it is for alpha images.
bool ResolvePath(const std::string& stored, LightWavePathCache& paths, const MapImportFolders& folders,
                 Atlas::FS_Locator* out, std::int32_t* sizeWord) {
  const std::string clean = Atlas::FS_CleanStoredPath(stored);
  return FindImageForLightWavePath(paths, clean.data(), clean.size(), folders.first, folders.second, out, sizeWord);
}

bool MapImage(MapRecord& map, const Settings& s, std::int32_t* height, std::int32_t* width, bool* alphaFlag,
              LightWavePathCache& paths, ImageMergeCache& merges, const MapImportFolders& folders) {
  *height = *width = 1;
  *alphaFlag = false;
  // Types 0 to 5 are the ones the projection choice in MapImportApplyLightWave can place; others
  // leave here, before the map or a cache is touched.
  if (s.surface.textureType < 0 || s.surface.textureType > 5) return false;
  Atlas::FS_Locator image;
  std::int32_t sizeWord = 0;
  if (!ResolvePath(s.image, paths, folders, &image, &sizeWord)) return false;
  // A word of 0 means the size could not be read, and 1 by 1 stays. An image 480 high and 640 wide
  // comes as 0x01E00280.
  if (sizeWord) *height = SizeWordHeight(sizeWord), *width = SizeWordWidth(sizeWord);
  VideoImage::Vid_FileLocator imageFile(image);
  if (!s.alpha.empty()) {
    Atlas::FS_Locator alpha;
    if (ResolvePath(s.alpha, paths, folders, &alpha, nullptr)) {
      // The merge throws on image-engine and file-system failures. imageFile is assigned only
      // after it returns, so a failed merge leaves the plain image for the map.
      try {
        VideoImage::Vid_FileLocator merged;
        if (MergeAlphaIntoImage(merges, imageFile, VideoImage::Vid_FileLocator(alpha), folders.merge, merged)) {
          imageFile = merged;
          FWPoint size;
          if (VideoImage::Vid_GetFileInfo(imageFile, nullptr, &size, nullptr, nullptr, nullptr, nullptr))
            *height = std::max<std::int32_t>(size.v, 1), *width = std::max<std::int32_t>(size.h, 1);
          *alphaFlag = true;
        }
      } catch (...) {
        // The image is used without its alpha.
      }
    }
  }
  // The map is first written here, after the last false return. The alpha name is dropped whether
  // it was merged or not.
  map.imageFile = imageFile;
  map.alphaFile.Clear();
  return true;
}

bool IsWhole(std::uint32_t kind) {
  return kind == MakeFourCC("SINT") || kind == MakeFourCC("UINT") || kind == MakeFourCC("BOOL") ||
         kind == MakeFourCC("POPU");
}
bool IsReal(std::uint32_t kind) { return kind == MakeFourCC("REAL") || kind == MakeFourCC("UREL"); }
bool IsColour(std::uint32_t kind) { return kind == MakeFourCC("ARGB") || kind == MakeFourCC("CRGB"); }

// The bits of the float, not its value as an integer: 1.0f gives 0x3F800000. Shader values are
// held as 32-bit words whatever their kind.
std::uint32_t RealWord(float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// Finds the shader file, reads its declarations, collects one word per parameter in declaration
// order, and then loads the shader into the map and lays the words over its values.
bool ShaderForMap(MapRecord& map, const Settings& s) {
  FWDynamicString pattern;
  GetIndStringToFWString(pattern, kNamesList, kShaderNameItem);
  std::string name(pattern.Data(), pattern.Length());
  // Puts the name where the pattern has "^0"; a pattern without it is ignored and the name used
  // alone. The name comes from the imported file, so one that is not a single plain path component
  // gives an empty locator, which both callers below treat as not found.
  const auto place = [&](const std::string& procedural) {
    std::string file = name;
    const std::size_t at = file.find("^0");
    if (at != std::string::npos) file.replace(at, 2, procedural);
    else file = procedural;
    Atlas::FS_Locator candidate;
    Atlas::FS_ResolveFolder(kMapShaderFolderId, candidate);
    if (candidate.IsEmpty() || file.empty() || file.find('/') != std::string::npos || file == "." || file == "..")
      return Atlas::FS_Locator();
    candidate.Append(file.c_str());
    candidate.SetKind(MakeFourCC("shlb"));
    return candidate;
  };
  // A pipe or a device of the name is no shader: its template read would wait.
  const std::string procedural = s.image.substr(0, 255);
  Atlas::FS_Locator candidate = place(procedural);
  if (candidate.IsEmpty() || !Atlas::FS_IsRegularFile(candidate)) {
    std::string squeezed;
    // The second try drops white space, so "Wood Grain" is looked for as "WoodGrain". The cast is
    // needed because isspace is undefined for negative char values.
    for (char c : procedural)
      if (!std::isspace(static_cast<unsigned char>(c))) squeezed += c;
    candidate = place(squeezed);
    if (candidate.IsEmpty() || !Atlas::FS_IsRegularFile(candidate)) return false;
  }
  ShaderParameterSet declarations;
  ShaderTemplateServices* templates = ShaderTemplates::Get();
  if (!templates || !templates->ReadShaderTemplate(candidate, &declarations)) return false;

  // The values by parameter index, checked against the declarations
  // before the map changes.
  std::vector<std::uint32_t> words;
  // A value is taken only by a declaration of its own family.
  const auto accept = [&](bool real) {
    // The number of words collected so far is the index of the next parameter, so an accepted
    // value must be pushed before accept is called again. A value beyond the last declaration is
    // refused.
    const std::size_t index = words.size();
    if (index >= declarations.entries.size()) return false;
    const std::uint32_t declared = declarations.entries[index].kind;
    return real ? IsReal(declared) : IsWhole(declared);
  };
  // Type 2 needs a real parameter and any other type a whole one. Words pushed earlier shift the
  // pairs: after a leading colour or bump amplitude, pair 0 belongs to parameter 1.
  const auto pairs = [&]() {
    for (std::int32_t i = 0; i < s.procedural.count; ++i) {
      if (!accept(s.procedural.types[i] == 2)) return false;
      words.push_back(s.procedural.values[i]);
    }
    return true;
  };
  bool ok = true;
  // Except for LWMB, a shader whose first parameter is a colour gets the surface's own colour or
  // value there, ahead of the procedural values.
  const bool leadsWithColour = !declarations.entries.empty() && IsColour(declarations.entries[0].kind);
  if (s.code == MakeFourCC("LWMB")) {
    // For LWMB the first parameter must be real and takes the bump amplitude.
    ok = accept(true);
    if (ok) words.push_back(RealWord(s.surface.bumpAmplitude));
    ok = ok && pairs();
  } else if (leadsWithColour) {
    std::uint32_t colour;
    if (s.code == MakeFourCC("LWMC")) {
      // Component 0 goes in the top byte: 255, 128, 64, 0 give 0xFF804000.
      colour = std::uint32_t(s.surface.colour[0]) << 24 | std::uint32_t(s.surface.colour[1]) << 16 |
               std::uint32_t(s.surface.colour[2]) << 8 | s.surface.colour[3];
    } else {
      // These codes store the opposite of the level the shader wants. With LWMT a value of 0.25
      // becomes 0.75 * 255 = 191.25, cut to 191, and so the opaque grey 0xFFBFBFBF. A value that
      // is not finite gives 0.
      const bool inverse = s.code == MakeFourCC("LWMR") || s.code == MakeFourCC("LWMT") || s.code == MakeFourCC("LWRF");
      const double g = (inverse ? 1.0 - s.surface.value : s.surface.value) * 255.0;
      const std::uint32_t grey = std::uint32_t(std::int64_t(std::isfinite(g) ? std::trunc(g) : 0)) & 0xFFu;
      colour = 0xFFu << 24 | grey << 16 | grey << 8 | grey;
    }
    words.push_back(colour);
    ok = pairs();
  } else {
    ok = pairs();
  }
  if (!ok) return false;

  map.projection = kProjectionShaderMap;
  map.role = s.code == MakeFourCC("LWMR") || s.code == MakeFourCC("LWRF") ? 2 : 1;
  // Old values go before the load, so the check for shaderValues below cannot pass on those of an
  // earlier shader.
  map.params.shaderValues.reset();
  map.imageFile = VideoImage::Vid_FileLocator(candidate);
  map.alphaFile.Clear();
  if (!MapRecordLoadShaderValues(map) || !map.params.shaderValues) return false;
  std::vector<ShaderValue>& values = map.params.shaderValues->values;
  // Word i belongs to parameter i. Parameters past the last word keep what the load gave them.
  for (std::size_t i = 0; i < words.size() && i < values.size(); ++i) values[i].value = values[i].preview = words[i];
  return true;
}

// The rebuild has to come first, since it deletes the old channels and the velocity key must go
// into a new one. MapImportKeyVelocity zeroes the velocity afterwards, so the later call in
// MapImportComplete adds no second key.
void StoreChannels(MapRecord& map, const Settings& s) {
  MapRecordRebuildChannels(map);
  if (map.role != 1 || !s.hasSurface) return;
  const float* v = s.surface.velocity;
  if (v[0] == 0 && v[1] == 0 && v[2] == 0) return;
  for (int k = 0; k < 3; ++k) map.velocity[k] = v[k];
  MapImportKeyVelocity(map);
}

}  // namespace

bool LightWaveMapImage(MapRecord& map, const MapImportLightWave& step, std::int32_t* height, std::int32_t* width,
                       bool* alphaFlag, LightWavePathCache& paths, ImageMergeCache& merges,
                       const MapImportFolders& folders) {
  return MapImage(map, Decode(step), height, width, alphaFlag, paths, merges, folders);
}

bool LightWaveShaderForMap(MapRecord& map, const MapImportLightWave& step, std::int32_t* height, std::int32_t* width) {
  *height = *width = 1;
  return ShaderForMap(map, Decode(step));
}

void LightWaveStoreChannels(MapRecord& map, const MapImportLightWave& step) { StoreChannels(map, Decode(step)); }

bool MapImportApplyLightWave(MapRecord& map, LightWavePathCache& paths, ImageMergeCache& merges,
                             const MapImportFolders& folders, const double ownerCentre[3],
                             const double ownerExtents[3], double ownerRadius) {
  const auto* step = dynamic_cast<const MapImportLightWave*>(map.importAdjust.get());
  if (!step) return false;
  const Settings s = Decode(*step);
  if (!s.hasSurface && !s.hasProcedural && !s.hasReflection) return false;
  // No name, or one beginning with "(none)", means there is nothing to convert: true lets the
  // caller drop the step, with the map untouched.
  if (s.image.empty() || s.image.compare(0, 6, "(none)") == 0) return true;

  std::int32_t height = 1, width = 1;
  bool alphaFlag = false;
  // With a procedural block the image name is read as a shader name, so no image is looked for and
  // the size stays 1 by 1.
  if (!(s.hasProcedural ? LightWaveShaderForMap(map, *step, &height, &width)
                        : LightWaveMapImage(map, *step, &height, &width, &alphaFlag, paths, merges, folders)))
    return false;

  const RoleSettings role = SettingsOf(s.code);
  map.role = role.role;
  // A step without a surface block counts as type 0. For an image map of role 1, types 1 and 5
  // give projection 1, types 2 to 4 give their own number and type 0 gives 3; role 2 gives 3
  // whatever the type.
  const std::int32_t type = s.hasSurface ? s.surface.textureType : 0;
  if (s.hasProcedural) map.projection = kProjectionShaderMap;
  else if (map.role == 2) map.projection = 3;
  else if (type == 1 || type == 5) map.projection = 1;
  else if (type >= 2 && type <= 4) map.projection = std::int16_t(type);
  else if (type == 0) map.projection = 3;

  // Set only when an alpha image was really merged in, not merely named.
  map.channelUse = alphaFlag ? 3 : 1;
  if (alphaFlag) map.mapFlags |= 1u << 5;
  map.mapType = role.mapType;
  SetBit(map.mapFlags, 4, role.bit4);
  map.multiplyLevel = role.multiplyLevel;
  map.imageRect = map.cropRect = FWRect(0, 0, width, height);
  std::copy(ownerCentre, ownerCentre + 3, map.origin);

  const LightWaveSurfaceBlock& b = s.surface;
  const std::int16_t projection = map.projection;
  double* p = map.params.doubles;
  // Type 0 carries no placement of its own; only a role-2 map then gets sizes, in the last branch.
  if (s.hasSurface && type != 0) {
    const bool xAxis = Bit(b.textureFlags, 0), yAxis = Bit(b.textureFlags, 1), zAxis = Bit(b.textureFlags, 2);
    // The offset is measured from the origin set above: a texture centre of 10 on an owner centred
    // at 4 gives 6.
    if (map.role == 1)
      for (int k = 0; k < 3; ++k) map.offset[k] = b.centre[k] - ownerCentre[k];
    if (map.role == 2) {
      if (s.hasReflection) map.rotation[1] = s.reflection.seamAngle;
    } else if (projection == 1 || projection == kProjectionShaderMap) {
      // Projection 1 lies along z without a turn, while 2 and 3 stand along y, so each group turns
      // for the two other axes. When several axis bits are set, x is taken first.
      if (xAxis) map.rotation[1] = 90;
      else if (yAxis) map.rotation[0] = -90;
    } else if (projection == 2 || projection == 3) {
      if (xAxis) map.rotation[2] = 90;
      else if (zAxis) map.rotation[0] = -90;
    }
    // Sizes are kept per pixel: a texture 2 units wide on 640 pixels gives 0.003125. Depth has no
    // pixels of its own and is divided by the longer side.
    const double W = std::max(width, 1), H = std::max(height, 1), M = std::max(W, H);
    const double sx = b.size[0], sy = b.size[1], sz = b.size[2];
    // An amount of 2 halves the sweep, 360 to 180; the sign is dropped and 0 means the whole
    // sweep.
    const auto sweep = [](float amount, double whole) { return amount == 0 ? whole : whole / std::fabs(amount); };
    switch (projection) {
      case 1:
        // The components follow the turn made above: turned to x, the image's width runs along z,
        // so p[0] takes sz and the depth p[2] takes sx.
        if (xAxis) p[0] = sz / W, p[1] = sy / H, p[2] = sx / M;
        else if (yAxis) p[0] = sx / W, p[1] = sz / H, p[2] = sy / M;
        else p[0] = sx / W, p[1] = sy / H, p[2] = sz / M;
        break;
      case 2: {
        // The remainders pick the two extents across the axis, for y those of z and x. The radius
        // is half their diagonal: 30 and 40 give 50 / 2 = 25. The height p[2] is a share of the
        // extent along the axis.
        const int axis = xAxis ? 0 : yAxis ? 1 : 2;
        const double e[3] = {ownerExtents[0], ownerExtents[1], ownerExtents[2]};
        const double a = e[(axis + 1) % 3], c = e[(axis + 2) % 3];
        p[1] = sweep(b.wrapAmount[0], 360);
        p[0] = std::sqrt(a * a + c * c) / 2;
        p[3] = e[axis];
        p[2] = b.size[axis] / NonZero(e[axis]);
        map.params.shortValue = std::int16_t(axis + 1);
        break;
      }
      case 3:
        p[0] = ownerRadius;
        // A role-2 map covers the full sphere and ignores the wrap amounts.
        if (map.role == 2) p[1] = 360, p[2] = 180, p[3] = 0;
        else p[1] = sweep(b.wrapAmount[0], 360), p[2] = sweep(b.wrapAmount[1], 180), p[3] = 90;
        break;
      case 4: p[0] = sx / W, p[1] = sy / H, p[2] = sz / M; break;
      case kProjectionShaderMap: p[0] = sx, p[1] = sy, p[2] = sz; break;
      default: break;
    }
    // Stored as a reciprocal, 0.25 becoming 4; 0 stays 0 and is never divided by.
    for (int k = 0; k < 3; ++k) map.falloff[k] = b.falloff[k] == 0 ? 0 : 1.0 / b.falloff[k];
    if (map.role == 1) {
      // Values outside 0 to 2 leave the map's present repeat mode.
      if (b.wrap[0] >= 0 && b.wrap[0] <= 2) map.repeatH = std::int16_t(b.wrap[0]);
      if (b.wrap[1] >= 0 && b.wrap[1] <= 2) map.repeatV = std::int16_t(b.wrap[1]);
    }
    if (projection != kProjectionShaderMap) {
      // The comparison works as an exclusive or: flag 4 sets the option as it stands, but turned
      // round for mapType 8, the LWMT type.
      SetBit(map.options, 7, Bit(b.textureFlags, 4) != (map.mapType == 8));
      SetBit(map.options, 1, Bit(b.textureFlags, 7));
    }
    for (int bit : {5, 6, 11, 12}) SetBit(map.options, bit, Bit(b.textureFlags, 5));
    SetBit(map.mapFlags, 8, !Bit(b.textureFlags, 6));
    SetBit(map.mapFlags, 1, Bit(b.textureFlags, 3));
    map.sequence.words[0] = b.sequenceFirst;
    map.sequence.words[1] = b.sequenceLimit;
    map.sequence.last = Bit(b.sequenceFlags, 0) ? 0 : 2;
    map.opacity = b.opacity;
    map.bumpScale = map.mapType == 1 ? 1.0 : b.bumpAmplitude;
  } else if (map.role == 2) {
    // The same full sphere as case 3, for a role-2 map whose surface block is absent or of type 0.
    if (s.hasReflection) map.rotation[1] = s.reflection.seamAngle;
    p[0] = ownerRadius, p[1] = 360, p[2] = 180, p[3] = 0;
  }
  // Last, because the channels are made from the map's current values; a field written after this
  // would differ from its channel.
  LightWaveStoreChannels(map, *step);
  return true;
}
