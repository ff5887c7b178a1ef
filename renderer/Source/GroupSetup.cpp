// Group set-up: flags and record layout.
#include "renderer/Source/GroupSetup.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FacetStages.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/MapSetup.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr ModuleTag kGroupTag = Atlas::MakeFourCC("GRPR");
constexpr ModuleTag kControlTag = Atlas::MakeFourCC("CTRL");

// Writes the bits both ways, so a second run with new input also clears what the first run set.
// Bits outside the mask keep their value.
void Assign(std::uint32_t* word, std::uint32_t bits, bool on) { *word = on ? *word | bits : *word & ~bits; }
// True when at least one bit of the mask is set, not when all are: a test with kGroupVertexBlur |
// kGroupObjectBlur passes for either kind of blur.
bool Has(std::uint32_t word, std::uint32_t bits) { return (word & bits) != 0; }

// Looks at three consecutive words from `first`. The comparison is strict, so a word equal to the
// limit does not count, and neither does NaN.
bool AnyAbove(const GroupAttributes& a, int first, float limit = 0) {
  return a.word[first] > limit || a.word[first + 1] > limit || a.word[first + 2] > limit;
}
bool AllOne(const GroupAttributes& a, int first) {
  return a.word[first] == 1.0f && a.word[first + 1] == 1.0f && a.word[first + 2] == 1.0f;
}
// Not 0; NaN counts as not 0.
bool Set(float v) { return !(v == 0); }
bool AnySet(const GroupAttributes& a, int first) { return Set(a.word[first]) || Set(a.word[first + 1]) || Set(a.word[first + 2]); }

bool ShaderWords(ShaderInstance* shader, ShaderGroupWords* words) {
  GetShaderGroupWords(shader, 0, words);
  return true;
}

// The attachments of a kind, in list order; the n-th (from 0) or null.
GroupAttachment* NthOfKind(GroupRec* g, std::uint32_t kind, int n) {
  // The && keeps n from counting down on attachments of other kinds. With n = 1 the first match
  // lowers n to 0 and the second one is returned. Disabled maps count too, so switching a map off
  // does not shift the numbers of those after it.
  for (GroupAttachment* a = g->attachments; a; a = a->next)
    if (a->kind == kind && n-- == 0) return a;
  return nullptr;
}

void ReapplyMap(GroupRec* g, MapDescription* d, const MapOptions* slot, const GATRRecord* attributes,
                std::uint32_t kind, int n) {
  // SetupMap gets a local copy of the options, so the plug-in's slot in the override block keeps
  // its values whatever SetupMap does to them.
  MapOptions options = *slot;
  SetupMap(g, d, &options, attributes, reinterpret_cast<TextureMapRec*>(NthOfKind(g, kind, n)));
}

// Re-applies the slots a plug-in changed.
void ApplyOverrideSlots(GroupRec* g) {
  // The slots depend on each other's order. The info slot sets kGroupWorldWidths, which
  // SetupAttributes reads for the line width, and the attribute slot sets the shading mode that
  // the reflection map slot tests.
  GroupOverrideBlock* o = g->overrides;
  if (!o) return;
  if (o->presence & kOverrideInfo) SetupInfoFlags(g, &o->info);
  if (o->presence & kOverrideBlur) {
    ApplyBlurFlags(g, static_cast<std::uint32_t>(o->blur.value0));
    g->blurParameter = std::bit_cast<float>(o->blur.value4);
  }
  if (o->presence & kOverrideAttributes) SetupAttributes(g, &o->attributes);
  if (o->presence & kOverrideTextureMap1)
    ReapplyMap(g, &o->textureMap1, &o->textureOptions1, &o->textureAttributes1, kAttachTextureMap, 0);
  if (o->presence & kOverrideTextureMap2)
    ReapplyMap(g, &o->textureMap2, &o->textureOptions2, &o->textureAttributes2, kAttachTextureMap, 1);
  if ((o->presence & kOverrideReflectionMap) && g->shadingMode >= 1)
    ReapplyMap(g, &o->reflectionMap, &o->reflectionOptions, nullptr, kAttachReflectionMap, 0);
}

// Coordinates are stored per vertex when the vertices move.
bool VerticesMove(GroupRec* g) {
  // Bit 0x800000 comes from the vertex flags (SetupVertexFlags). If neither it nor a deformation
  // or morph decides, one enabled displacing map or one displacing shader (flag 0x4000) is enough.
  if (Has(g->mapFlags, 0x800000) || g->deformation || g->morphCount || g->morphData) return true;
  for (GroupAttachment* a = g->attachments; a; a = a->next) {
    if (a->kind == kAttachTextureMap) {
      const auto* m = reinterpret_cast<const TextureMapRec*>(a);
      if (!(m->flags & kMapDisabled) && (m->flags & kMapDisplaces)) return true;
    } else if (a->kind == kAttachShader) {
      ShaderGroupWords w{};
      GetShaderGroupWords(reinterpret_cast<ShaderInstance*>(a), 0, &w);
      if (w.flags & 0x4000) return true;
    }
  }
  return false;
}

}  // namespace

// Turns the info record's bits into group, map and attribute flags, the cull side and the sampling
// grid. Each flag is assigned rather than added, so the function can run again when a plug-in has
// replaced the record. SetupAttributes relies on the line width flag set here.
void SetupInfoFlags(GroupRec* g, const GINFRecord* info) {
  const std::uint32_t f = info->infoFlags;
  const RenderScene& s = gRenderScene;
  Assign(&g->flags, kGroupPrepare, !Has(f, 0x80000000u));
  // Pairs of a group flag and the info bit it follows. The table further down works the other way
  // round: there a set info bit switches the group flag off, so a record with no bits set takes
  // part in the hidden-surface pass (0x8).
  static constexpr std::uint32_t kCopied[][2] = {{0x800, 0x8000},         {0x400, 0x1000000},  {0x40000, 0x10000000},
                                                 {0x2000000, 0x200000},   {0x4000000, 0x400000}, {0x8000000, 0x800000},
                                                 {0x2000, 0x10000}};
  for (const auto& c : kCopied) Assign(&g->flags, c[0], Has(f, c[1]));
  static constexpr std::uint32_t kCleared[][2] = {{0x8, 0x800}, {0x1, 0x100}, {0x2, 0x400}, {0x4, 0x200}};
  for (const auto& c : kCleared) Assign(&g->flags, c[0], !Has(f, c[1]));
  Assign(&g->mapFlags, 0x1000000, Has(f, 0x40));
  Assign(&g->mapFlags, 0x2000000, Has(f, 0x20));
  // The frame's fog (its background record's fog kind) reaches the group
  // unless the group leaves itself out.
  Assign(&g->attributeFlags, 0x100, s.background.fogKind != 0 && !Has(f, 0x80000));
  // Ray-traced reflections and refractions need both the frame's switch and the group's own bit.
  // Turning the frame's switch off therefore overrules every group.
  Assign(&g->attributeFlags, 0x1000000, s.rtReflections && Has(f, 0x80));
  Assign(&g->attributeFlags, 0x2000000, s.rtReflections && Has(f, 0x2000));
  Assign(&g->attributeFlags, 0x4000000, s.rtRefractions && Has(f, 0x1000));
  g->cullSide = !Has(f, 0x40000) ? 0 : Has(f, 0x20000) ? 1 : 2;
  const std::int32_t grid = s.SubsampleCount;
  g->samplingGrid = grid;
  // The low three info bits halve the grid that many times, but not below secondFactor. With a
  // grid of 16 and a secondFactor of 3, a value of 2 gives 16 >> 2 = 4, while a value of 4 gives
  // 1, which is raised to 3.
  if (s.groupGridReduction && (f & 7) != 0) g->samplingGrid = std::max(grid >> (f & 7), s.secondFactor);
  g->samplingGridF = static_cast<float>(g->samplingGrid);
}

// Loads the attribute words, corrects those that later arithmetic divides by or takes logarithms
// of, and then derives the summary flags from the corrected words. SetupInfoFlags must have run
// before, because the line width depends on kGroupWorldWidths.
void SetupAttributes(GroupRec* g, const GATRRecord* r) {
  const RenderScene& s = gRenderScene;
  GroupAttributes& a = g->attributes;
  if (!UEAborted()) GATRToAttributes(r, &a);
  g->attributeTag = static_cast<std::int32_t>((std::uint32_t(r->colour2.alpha) << 24) |
                                              (std::uint32_t(r->colour2.red) << 16) |
                                              (std::uint32_t(r->colour2.green) << 8) | r->colour2.blue);
  const auto A = static_cast<std::uint16_t>(r->flags0);
  const auto B = static_cast<std::uint16_t>(r->flags78);
  // Bits 8 to 11 hold the mode less one, wrapped to four bits: 0xF gives 0 (wireframe), 0 gives 1
  // (flat) and 2 gives 3. The frame's shading level then caps it, so 3 becomes 2 when the level is
  // 2.
  g->shadingMode = std::min<std::int32_t>(((A >> 8) + 1) & 15, s.shadingLevel);
  if (s.options.imageKind == 1) a.word[31] = r->colour46.alpha / 255.0f;  // a "256 Shades" frame

  const bool S = s.rayShadowSources != 0, M = g->shadingMode >= 3;
  // The three cases exclude each other, and 0x4000 is set for each of them. Given shadow sources
  // and mode 3 or more, A = 0 yields 0x400, A = 0x8 yields 0x1000, and A = 0xA yields 0x2000
  // because 0x2 rules out the first two.
  const bool shadowed = S && M && !Has(A, 0x2);  // the intermediate 0x400
  const bool soft = shadowed && Has(A, 0x8);
  const bool other = S && M && Has(A, 0x8) && !shadowed;
  std::uint32_t& af = g->attributeFlags;
  Assign(&af, 0x200000, Has(A, 0x20));
  Assign(&af, 0x200, S && !Has(A, 0x4));
  Assign(&af, 0x1000, soft);
  Assign(&af, 0x2000, other);
  Assign(&af, 0x4000, shadowed || soft || other);
  Assign(&af, 0x400, shadowed && !soft && !other);
  Assign(&af, 0x800, shadowed && !soft && !other && Has(A, 0x1));
  static constexpr std::uint32_t kFromB[][2] = {{0x100000, 0x20}, {0x400000, 0x80}, {0x40000, 0x8},
                                                {0x10000, 0x4},    {0x8000, 0x2},     {0x20000, 0x40}};
  for (const auto& c : kFromB) Assign(&af, c[0], Has(B, c[1]));
  Assign(&af, 0x80000, !s.shadingSwitchD || Has(B, 0x10));

  Assign(&g->flags, 0x200000, Has(A, 0x80));
  // Bit 0x10000 and kGroupWireframe exclude each other here. The wireframe flag is settled from
  // the mode at this point and outlives SetupGroup's later raising of the mode to 3.
  if (s.flatShading && g->shadingMode >= 2 && Has(A, 0x2000)) {
    g->flags = (g->flags | 0x10000) & ~kGroupWireframe;
  } else {
    g->flags &= ~0x10000u;
    Assign(&g->flags, kGroupWireframe, g->shadingMode == 0);
  }

  // Word 36 is a divisor in the cutoff below, so it loses its sign and is held above 0.
  a.word[36] = std::max(std::abs(a.word[36]), 0.000005f);
  // Comes before the flags are derived: a word 33 of exactly 1 becomes 0.75 and so raises flag 0x4
  // below.
  if (Has(A, 0x4000) && a.word[33] == 1.0f) a.word[33] = 0.75f;
  // Solves word39 * x^word36 = 1/16384 for x. With word 39 = 1 and word 36 = 14, x is
  // (2^-14)^(1/14) = 0.5; with word 36 = 7 it is 0.25. A word 39 of 0 gives infinity.
  // SetGroupModifyFlags may replace the result by 0.
  g->highlightCutoff = static_cast<float>(std::pow(1.0 / (double(a.word[39]) * 16384.0), 1.0 / a.word[36]));

  // Summary bits telling which words have an effect, taken from the final values.
  // SetGroupModifyFlags later raises some of the same bits for groups whose maps or shaders supply
  // the value although the word itself is neutral.
  Assign(&af, 0x40, a.word[39] > 0 && a.word[39] != 1);
  Assign(&af, 0x1, !AllOne(a, 3));
  Assign(&af, 0x2, (a.word[39] > 0 || a.Bits(87) != 0) && AnyAbove(a, 6));
  Assign(&af, 0x4, a.word[33] < 1.0f);
  Assign(&af, 0x8, AnyAbove(a, 18));
  Assign(&af, 0x10, !AllOne(a, 21));
  Assign(&af, 0x20, a.word[38] != 1 && a.word[38] != 0);
  Assign(&af, 0x80, AnyAbove(a, 24));

  if (s.RayTracingActive) {
    if (Has(a.Bits(95), 0x2000) && a.word[76] > 0) {
      af |= 0x40000000;
      for (int k = 78; k <= 80; ++k) {
        // The clamp keeps the logarithms stored in words 83 to 85 finite and below 0: 0.01 gives
        // about -4.6 and 0.99 about -0.01.
        a.word[k] = std::clamp(a.word[k], 0.01f, 0.99f);
        a.word[k + 5] = std::log(a.word[k]);
      }
      a.word[77] = std::max(a.word[77], 0.0001f);
      a.word[82] = std::max(a.word[82], 0.0001f);
    }
    if (Has(a.Bits(95), 0x4000) && AnyAbove(a, 78)) af |= 0x10000000;
  }
  a.word[86] = std::max(a.word[86], 0.0001f);

  // Glossy rays: the record carries the amount (at 120 and 124), the samples
  // per side and the cone angle in degrees of the reflection (132, 136) and
  // of the refraction (144, 148), and at 128 whether the reflection's jitter
  // follows the position; the ray tracer blurs where amount x angle > 0.
  // A value that is no finite number blurs nothing: an infinite spread
  // would aim the sample rays nowhere.
  auto finite = [](float x) { return std::isfinite(x) ? x : 0.0f; };
  g->reflectionBlur[0] = finite(std::bit_cast<float>(r->value120));
  g->reflectionBlur[1] = finite(r->real136);
  g->reflectionBlurSamples = r->int132;
  g->reflectionBlurFlags = r->value128 != 0 ? 1 : 0;
  g->refractionBlur[0] = finite(std::bit_cast<float>(r->value124));
  g->refractionBlur[1] = finite(r->real148);
  g->refractionBlurSamples = r->int144;
  // Glossy GI, as the material's glossy channels are written at 212 to 228:
  // mode (0 none), glossiness, cone angle in degrees, weight and result
  // exponents.
  g->glossyGI = GroupGlossyGI{r->value212, finite(r->real216), finite(r->real220), finite(r->real224),
                              finite(r->real228)};

  // The record holds a full width, the group a half-width. In world units it is kept unscaled;
  // otherwise it is multiplied by the grid, so a width of 1.5 on a grid of 8 gives 0.75 * 8 = 6
  // sub-samples. A width of 0 or less takes the filter's half-width.
  const float x = 0.5f * std::bit_cast<float>(r->value34);
  const float grid = static_cast<float>(s.SubsampleCount);
  if (g->flags & kGroupWorldWidths) {
    g->wireHalfWidth = std::abs(x);
  } else {
    const float w = x > 0 ? x : s.filterHalfWidth;
    // A wireframe line this thin is widened to half the grid, for example 4 sub-samples on a grid
    // of 8. Plug-in children keep the scaled width.
    const bool thinWire = (g->flags & kGroupWireframe) && !(g->flags & kGroupPluginChild) && w <= 0.01f;
    g->wireHalfWidth = thinWire ? grid * 0.5f : w * grid;
  }
}

// Counts, per texture set, the maps and shaders that read coordinates stored with the vertices,
// and among them those needing bump frames. Set 0 counts only with flag 0x8000000 and set 1 only
// when the vertices move; SetupGroup sizes the coordinate record by the counts. False means a set
// has too many maps.
bool SetGroupMapFlags(GroupRec* g, std::int32_t maps[2], std::int32_t bumps[2]) {
  maps[0] = maps[1] = bumps[0] = bumps[1] = 0;
  const bool hasUV = Has(g->flags, 0x8000000);
  const bool perVertex = VerticesMove(g);
  // The blend (status) words of the maps and shaders of each texture set.
  std::uint32_t* lists[2][kMaxTextureSetMaps];
  auto join = [&](std::uint32_t* word, int set, bool needsBump) {
    // kBlendSetBySetup marks a kBlendNoStoredCoordinates that was put there by noCoordinates
    // below. Both are dropped so that the choice is made afresh, while a bit that arrived without
    // the mark stands and keeps the map out of the counts.
    if (*word & kBlendSetBySetup) *word &= ~(kBlendSetBySetup | kBlendNoStoredCoordinates);
    if (*word & kBlendNoStoredCoordinates) {
      g->mapFlags |= 0x4000000;
      return true;
    }
    // Tested before the word is stored, since the list has room for kMaxTextureSetMaps entries per
    // set.
    if (maps[set] == kMaxTextureSetMaps) {
      UEInternalError(kGroupTag, 27, maps[set] + 1, nullptr);
      return false;
    }
    lists[set][maps[set]++] = word;
    if (needsBump) ++bumps[set];
    return true;
  };
  for (GroupAttachment* a = g->attachments; a && !UEAborted(); a = a->next) {
    switch (a->kind) {
      case kAttachTextureMap: {
        auto* m = reinterpret_cast<TextureMapRec*>(a);
        if (m->flags & kMapDisabled) break;
        g->mapFlags |= 0x80000000u;
        bool needsBump = (m->flags & kMapNeedsBumpFrame) != 0;
        if (needsBump) g->mapFlags |= 0x40000000;
        if (m->flags & kMapDisplaces) {
          // Sets both the displacement bit and the bump bit: a displacing map needs bump frames
          // even if its own flag does not ask for them.
          g->mapFlags |= 0x60000000;
          needsBump = true;
        }
        // Bit 5 of the mode word picks the texture set, so 0x24 belongs to set 1 and 0x04 to set
        // 0. Shaders carry the same bit in their channel word.
        if (!join(&m->blend, (m->shaderMode >> 5) & 1, needsBump)) return false;
        break;
      }
      case kAttachReflectionMap:
        if (!(reinterpret_cast<TextureMapRec*>(a)->flags & kMapDisabled)) g->mapFlags |= 0x10000000;
        break;
      case kAttachFile2:
        g->mapFlags |= 0xC0000000u;
        break;
      case kAttachShader: {
        ShaderGroupWords w{};
        if (!ShaderWords(reinterpret_cast<ShaderInstance*>(a), &w)) return false;
        // The low five bits are compared without the set bit, so 28 and 60 both match. Such a
        // shader is flagged like an enabled reflection map and takes no stored coordinates.
        if ((w.channel & 31) == 28) {
          g->mapFlags |= 0x10000000;
          break;
        }
        g->mapFlags |= 0x80000000u;
        bool needsBump = Has(w.flags, 0x10000);
        if (needsBump) g->mapFlags |= 0x40000000;
        if (Has(w.flags, 0x4000)) {
          g->mapFlags |= 0x60000000;
          needsBump = true;
        }
        if (Has(w.flags, 0x8000)) g->mapFlags |= 0x10000000;
        if (Has(w.flags, 0x40000) && gRenderScene.rtShaders) g->attributeFlags |= 0x8000000;
        if (!join(w.status, (w.channel >> 5) & 1, needsBump)) return false;
        break;
      }
      default:
        break;
    }
  }
  auto noCoordinates = [&](int set) {
    for (std::int32_t i = 0; i < maps[set]; ++i) *lists[set][i] |= kBlendNoStoredCoordinates | kBlendSetBySetup;
    g->mapFlags |= 0x4000000;
  };
  const bool parent = g->parent != nullptr;
  if (hasUV) {
    // A group with a parent stores texture coordinates even without maps of its own. The request
    // flag 0x8000000 is dropped in that case, while the storage flag 0x40000000 stays.
    if (maps[0] > 0 || parent) {
      g->flags |= 0x40000000;
      if (maps[0] > 0) {
        g->mapFlags |= 0x8000000;
      } else {
        g->flags &= ~0x8000000u;
      }
    } else {
      g->flags &= ~0x8000000u;
    }
  } else {
    if (maps[0] > 0 && !perVertex) noCoordinates(0);
    maps[0] = bumps[0] = 0;
  }
  if (perVertex && maps[1] > 0) {
    g->flags |= 0x40000000;
    g->mapFlags |= 0x8000000;
  }
  if (!perVertex) {
    if (maps[1] > 0) noCoordinates(1);
    maps[1] = bumps[1] = 0;
  }
  // Stands after both sets are settled, because either of them, or a parent, is reason enough to
  // keep the storage flag.
  if (maps[0] == 0 && maps[1] == 0 && !parent) g->flags &= ~0x40000000u;
  return true;
}

// Collects in modifyFlags what maps, shaders and attribute words will change during shading, then
// raises the matching attribute flags. It adds bits and clears none. SetupGroup must already have
// decided on stored colours (flag 0x10000000), and tests the result for transparency afterwards.
void SetGroupModifyFlags(GroupRec* g) {
  std::uint32_t m = g->modifyFlags;
  std::uint32_t& a = g->attributeFlags;
  const GroupAttributes& w = g->attributes;
  const RenderScene& s = gRenderScene;
  for (GroupAttachment* at = g->attachments; at; at = at->next) {
    if (at->kind == kAttachTextureMap) {
      const auto* map = reinterpret_cast<const TextureMapRec*>(at);
      if (!(map->flags & kMapDisabled)) m |= map->modifyMask;
    } else if (at->kind == kAttachShader) {
      ShaderGroupWords words{};
      if (!ShaderWords(reinterpret_cast<ShaderInstance*>(at), &words)) return;
      m |= words.modifyMask;
    }
  }
  if (Has(g->flags, 0x10000000) && !Has(g->flags, 0x2000)) m |= 0x200001;
  static constexpr std::uint32_t kFromAttributes[][2] = {{0x200000, 0x600000}, {0x1000, 0x400000}, {0x2000, 0x200001},
                                                         {0x10000, 0x4},       {0x20000, 0x20},    {0x8000, 0x10},
                                                         {0x40000, 0x8}};
  for (const auto& c : kFromAttributes)
    if (Has(a, c[0])) m |= c[1];
  if (Has(w.Bits(55), 0x800)) m |= 0x10;

  // A modifier is in force when its word is not 0 or when a map or shader has requested it through
  // the mask.
  auto modifier = [&](int word, std::uint32_t request) { return Set(w.word[word]) || Has(m, request); };
  if (modifier(47, 0x2000000)) {
    m |= 0x400008;
    a |= 0x800000;
  }
  struct Conditional {
    int word;
    std::uint32_t request, bit;
    int colour;  // first of three words that also call for it
  };
  static constexpr Conditional kConditional[] = {{48, 0x4000000, 0x40, 21},  {49, 0x8000000, 0x4, 6},
                                                 {50, 0x10000000, 0x10, 12}, {51, 0x20000000, 0x2, 3},
                                                 {52, 0x40000000, 0x20, 18}};
  // A modifier alone changes nothing; the value it acts on must be present too. Word 49 at 0.5
  // counts if bit 0x4 is already set or one of words 6 to 8 is not 0. It then sets bit 0x4, which
  // the last table turns into attribute flag 0x2.
  for (const Conditional& c : kConditional) {
    if (modifier(c.word, c.request) && (Has(m, c.bit) || AnySet(w, c.colour))) {
      a |= 0x800000;
      m |= c.bit;
    }
  }
  if (modifier(53, 0x80000000u)) {
    a |= 0x800000;
    m |= 0x80;
  }
  if (Has(w.Bits(55), 0x1)) {
    a |= 0x800000;
    m |= 0x1C;
  }
  if (Has(a, 0x80000)) {
    if (AnySet(w, 21)) m |= 0x40;
    if (AnySet(w, 18) || Has(a, 0x100000)) m |= 0x20;
    if (s.currentLayer != 0 && s.currentLayer == g->layer && AnySet(w, 27)) m |= 0x80000;
    if (Set(w.word[34])) m |= 0x1000000;
  }
  if (Has(a, 0x4000000) && AnySet(w, 9)) m |= 0x18;
  if (Has(w.Bits(55), 0x2000)) m |= 0x10000;
  // The cutoff SetupAttributes computed from words 36 and 39 no longer applies, so it becomes 0.
  // Flags 0x40 and 0x2 are raised here because that function leaves them off when word 39 is 0.
  if (Has(m, 0x10000)) {
    g->highlightCutoff = 0;
    a |= 0x40;
    if (w.word[39] == 0) a |= 0x2;
  }
  static constexpr std::uint32_t kToAttributes[][2] = {{0x2, 0x1},      {0x4, 0x2},   {0x800000, 0x4}, {0x20, 0x8},
                                                       {0x40, 0x10},    {0x40000, 0x20}, {0x80, 0x80}};
  for (const auto& c : kToAttributes)
    if (Has(m, c[0])) a |= c[1];
  g->modifyFlags = m;
}

void SetupVertexFlags(GroupRec* g, std::uint32_t v) {
  Assign(&g->flags, 0x2000000, Has(v, 0x80000000u));
  Assign(&g->flags, 0x4000000, Has(v, 0x40000000));
  Assign(&g->flags, 0x8000000, Has(v, 0x20000000));
  Assign(&g->mapFlags, 0x800000, Has(v, 0x8000000));
  // SetupGroup applies the override block again, and its info slot would overwrite the three flags
  // just set. Writing them into the stored record as well makes both agree.
  if (!g->overrides) return;
  std::uint32_t& f = g->overrides->info.infoFlags;
  Assign(&f, 0x200000, Has(v, 0x80000000u));
  Assign(&f, 0x400000, Has(v, 0x40000000));
  Assign(&f, 0x800000, Has(v, 0x20000000));
}

// Fixes the group's final flags and then the byte layout of its facet and coordinate records. The
// steps build on each other: overrides, map counts, colour and normal storage, modify flags,
// transparency, layout. A group whose coordinate size is already set is left alone, as its records
// follow that layout.
void SetupGroup(GroupRec* g, bool checkExtents) {
  if (UEAborted() || g->coordSize != 0) return;
  const RenderScene& s = gRenderScene;
  ApplyOverrideSlots(g);
  if (UEAborted()) return;
  // Must come before the mode can be raised to 3 below, which hides that the group was wireframe,
  // and before the transparency test, which reads 0x40000000.
  if (s.RayTracingActive && g->shadingMode == 0) g->attributeFlags &= ~0x47000000u;
  std::int32_t maps[2], bumps[2];
  if (!SetGroupMapFlags(g, maps, bumps)) return;
  const std::uint32_t w54 = g->attributes.Bits(54);
  // The quick render is the frame's reduced mode (a z-buffer).
  if (s.options.reducedMode && Has(w54, 0x4)) g->flags &= ~kGroupPrepare;

  // One colour for all facets makes vertex colours needless unless flag 0x2000 is set. The request
  // flag is then narrowed to the same answer, so the two flags agree from here on.
  const bool storeColours = s.vertexColours && Has(g->flags, 0x2000000) &&
                            (!Has(g->flags, 0x200000) || Has(g->flags, 0x2000));
  Assign(&g->flags, 0x10000000, storeColours);
  Assign(&g->flags, 0x2000000, storeColours);
  if (!storeColours || Has(g->flags, 0x2000)) CheckPhotonBaking(g);
  const bool normals = Has(g->flags, 0x4000000);
  Assign(&g->flags, kGroupStoresNormals, normals);
  Assign(&g->flags, 0x80000000u, Has(g->flags, kGroupVertexBlur | kGroupObjectBlur));

  if (s.lightsWithMaps || g->attachments || Has(g->flags, 0x2000) || (g->shadingMode == 0 && Has(g->flags, 0x800)))
    g->shadingMode = 3;
  SetGroupModifyFlags(g);
  if (UEAborted()) return;

  // The extents check is the last operand, so it runs only for groups that may be culled. A group
  // it rejects loses just kGroupPrepare. When the frame has flares, a group is left out of this
  // unless bit 0x4 of word 54 is set.
  if (!s.RayTracingActive && checkExtents && RendererPreferences().cullGroups && (s.FlareCount == 0 || Has(w54, 0x4)) &&
      !g->deformation && !Has(g->flags, kGroupPluginChild) && !Has(g->mapFlags, 0x20000000) &&
      !CheckGroupExtents(g, nullptr))
    g->flags &= ~kGroupPrepare;

  const GroupAttributes& a = g->attributes;
  // Follows SetGroupModifyFlags, whose 0x400000 and 0x8 bits let a map or shader make the group
  // transparent while its words are opaque. An alpha of 128 in a 256 Shades frame gives word 31 =
  // 0.502, which is below 1 and qualifies.
  const bool transparent =
      s.shadingSwitchD && !Has(w54, 0x40) &&
      (Has(g->attributeFlags, 0x40000000) || Has(g->modifyFlags, 0x400000) || a.word[31] < 1.0f ||
       a.word[56] < 1.0f ||
       (!Has(g->attributeFlags, 0x80000) && s.currentLayer == 0 && !s.options.reducedMode &&
        (AnyAbove(a, 9) || Has(g->modifyFlags, 0x8))));
  if (transparent) {
    g->flags |= 0x8000;
    if (!Has(g->attributeFlags, 0x4000000)) g->flags |= kGroupTransparent;
  } else {
    // An opaque group loses the flags 0x40000, 0x80000 and 0x100000 and words 9 to 11.
    // SetGroupModifyFlags has read them by now, so clearing them earlier would change its result.
    g->attributeFlags &= ~0x1C0000u;
    g->attributes.word[9] = g->attributes.word[10] = g->attributes.word[11] = 0;
  }
  Assign(&g->flags, 0x200,
         s.currentLayer == 0 ||
             (s.currentLayer == g->layer && (a.word[35] > 0 || Has(g->modifyFlags, 0x100000))));
  Assign(&g->flags, 0x80000, g->deformation || g->morphCount || g->morphData || Has(g->mapFlags, 0x20000000));

  std::uint32_t l = s.RayTracingActive ? kFacetRayTracedSize : kFacetBaseSize;
  // An offset of 0 stands for a part the facet record does not have.
  g->facetPlaneOffset = g->facetPhotonOffset = 0;
  if (Has(g->mapFlags, 0x20000000)) {
    g->facetPlaneOffset = l;
    l += 16;
  }
  if (g->bakedData) {
    g->facetPhotonOffset = l;
    l += 8;
  }
  // Each offset is written even if its part is absent, and then equals the next offset; the
  // counting functions below rely on this. With normals, colours, one texture set, one bump frame
  // and blur, the parts start 0, 12, 16, 28 and 64 bytes after the base and end at 76.
  std::uint32_t o = s.RayTracingActive ? kCoordRayTracedSize : kCoordBaseSize;
  g->normalOffset = o;
  if (Has(g->flags, kGroupStoresNormals)) o += 12;
  g->colorOffset = o;
  if (Has(g->flags, 0x10000000)) o += 4;
  g->textureOffset[0] = g->textureOffset[1] = o;
  const bool coordinates = Has(g->flags, 0x40000000);
  if (coordinates) {
    o += 12;
    // A second block is added only if both sets have maps. Otherwise both offsets name the one
    // block, whichever set fills it.
    if (maps[0] > 0 && maps[1] > 0) {
      g->textureOffset[1] = o;
      o += 12;
    }
  }
  g->secondBumpOnly = 0;
  g->bumpOffset[0] = g->bumpOffset[1] = o;
  // The map flags decide, not the counts: a kind 2 attachment sets 0x40000000 without adding to
  // either count, and still gets a frame.
  if (coordinates && Has(g->mapFlags, 0x40000000 | 0x20000000)) {
    o += 36;
    if (bumps[0] > 0 && bumps[1] > 0) {
      g->bumpOffset[1] = o;
      o += 36;
    } else if (bumps[1] > 0) {
      // The single frame then belongs to set 1, which the equal offsets alone could not tell.
      g->secondBumpOnly = 1;
    }
  }
  g->blurOffset = o;
  if (Has(g->flags, 0x80000000u)) o += 12;
  // Rounds both sizes up to a multiple of 8, for example 76 to 80.
  SetRecordSizes(g, (l + 7) & ~7u, (o + 7) & ~7u);
}

// Index of the stored coordinate block the map reads, or -1 if it reads none. A map of set 1 gets
// 0 when only one block is stored. Valid once SetupGroup has set the offsets.
std::int32_t GetMapIndexUV(const GroupRec* g, const TextureMapRec* map) {
  if (!Has(g->flags, 0x40000000) || (map->blend & kBlendNoStoredCoordinates)) return -1;
  return ((map->shaderMode >> 5) & 1) && g->textureOffset[0] != g->textureOffset[1] ? 1 : 0;
}

std::int32_t GetMapIndexBumpUV(const GroupRec* g, const TextureMapRec* map) {
  if (GetMapIndexUV(g, map) < 0 || !(map->flags & kMapNeedsBumpFrame)) return -1;
  return ((map->shaderMode >> 5) & 1) && g->bumpOffset[0] != g->bumpOffset[1] ? 1 : 0;
}

std::int32_t GetShaderIndexUV(const GroupRec* g, ShaderInstance* shader) {
  ShaderGroupWords w{};
  // The order matters: ShaderWords fills w before its status pointer is followed.
  if (!Has(g->flags, 0x40000000) || !ShaderWords(shader, &w) || (*w.status & kBlendNoStoredCoordinates)) return -1;
  return ((w.channel >> 5) & 1) && g->textureOffset[0] != g->textureOffset[1] ? 1 : 0;
}

std::int32_t GetShaderIndexBumpUV(const GroupRec* g, ShaderInstance* shader) {
  ShaderGroupWords w{};
  if (GetShaderIndexUV(g, shader) < 0 || !ShaderWords(shader, &w) || !Has(w.flags, 0x10000)) return -1;
  return ((w.channel >> 5) & 1) && g->bumpOffset[0] != g->bumpOffset[1] ? 1 : 0;
}

std::int32_t GetNumTextureSpacesUV(const GroupRec* g) {
  // Equal offsets mean that no bytes were added for texture coordinates. Otherwise the two texture
  // offsets differ exactly when a second block exists.
  if (g->textureOffset[0] == g->bumpOffset[0]) return 0;
  return g->textureOffset[0] == g->textureOffset[1] ? 1 : 2;
}

std::int32_t GetNumBumpSpacesUV(const GroupRec* g) {
  // The blur offset follows the bump frames directly, so equality means there are none.
  if (g->bumpOffset[0] == g->blurOffset) return 0;
  return g->bumpOffset[0] == g->bumpOffset[1] ? 1 : 2;
}
