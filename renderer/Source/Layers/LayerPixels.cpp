/*
 * Builds the byte record of one shaded sample's layer values and merges it into the bytes its
 * position already holds. InitPixDef sizes three equal records (defaults, old and new);
 * NewShadePixel fills the new one from values that shaders set or from the sample's standard
 * quantities, and CombinePixel folds it into the old one for the touched sets. Layers find their
 * bytes in all three by dataOffset and dataSize, so InitPixDef has to run after the last layer is
 * added. ResetPixel clears the marks of one sample before the next.
 */
#include "renderer/Source/Layers/LayerPixels.h"

#include <algorithm>
#include <cstring>

#include "renderer/Source/FacetPainters.h"

namespace {

std::uint32_t Bits(float f) {
  std::uint32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// Word 0 is alpha and words 1 to 3 are the colour, the order the type 2 and type 3 conversions in
// NewShadePixel rely on.
void Put(std::uint32_t out[4], float a, const float rgb[3]) {
  out[0] = Bits(a);
  for (int i = 0; i < 3; ++i) out[i + 1] = Bits(rgb[i]);
}

// A bound of 0 leaves that side open and both bounds are inclusive: with firstPass 2 and lastPass
// 0, pass 1 is refused while 2 and later are accepted.
bool InPassRange(const LayerRecord& layer, std::int32_t pass) {
  if (layer.info.firstPass && pass < layer.info.firstPass) return false;
  if (layer.info.lastPass && pass > layer.info.lastPass) return false;
  return true;
}

std::uint8_t ToByte(float v) {
  // Values are expected in 0..1; negatives (and NaN) count as 0.
  if (!(v > 0.0f)) return 0;
  // The product is truncated, not rounded: 0.5 gives 127, and 255 needs a value of 1.0 or more.
  return std::uint8_t(std::min(v, 1.0f) * 255.0f);
}

}  // namespace

bool InitPixDef(LayerPixelState& state) {
  const std::uint32_t size = std::uint32_t(state.recordSize);
  for (TVector<std::uint8_t>* r : {&state.defaultRecord, &state.oldRecord, &state.newRecord}) {
    r->SetCapacity(0);
    if (size && !r->SetCapacity(size)) return SetMemError(size), false;
    for (std::uint32_t i = 0; i < size; ++i) r->Append(std::uint8_t(0));
  }
  for (const LayerSet& set : state.sets)
    for (const LayerRecord& layer : set.layers) {
      // At most 64 default bytes exist per layer, so a layer of 100 bytes keeps zeros in its last
      // 36. Bit layers have size 0 and are passed over.
      const std::int32_t n = std::min(layer.dataSize, 64);
      if (n > 0) std::memcpy(state.defaultRecord.Data() + layer.dataOffset, layer.info.defaultData, std::size_t(n));
    }
  return true;
}

// Only the marks are cleared; slot values and layer buffers keep their bytes until they are set
// again.
void ResetPixel(LayerPixelState& state) {
  state.boundPage = nullptr;
  for (LayerValueSlot& slot : state.slots) slot.set = false;
  for (LayerSet& set : state.sets) {
    set.touched = false;
    for (LayerRecord& layer : set.layers) layer.valueSet = false;
  }
}

std::int32_t SetValueSlot(LayerPixelState& state, std::int32_t slot, const float value[4]) {
  // Slots count from 1 and index the array directly, so it needs 17 entries and entry 0 is out of
  // reach here.
  if (slot < 1 || slot > 16) return -1;
  std::memcpy(state.slots[slot].value, value, sizeof state.slots[slot].value);
  state.slots[slot].set = true;
  return 0;
}

bool StandardData(const LayerPixelState& state, std::int32_t k, const LayerSample& s, std::uint32_t out[4]) {
  if (k < 1 || k > 16) return false;
  out[0] = Bits(s.alpha);
  // A value placed by SetValueSlot wins over the sample's own quantity, alpha included.
  if (state.slots[k].set) {
    float v[4];
    std::memcpy(v, state.slots[k].value, sizeof v);
    // Kind 7 comes from its slot alone and is weighted here: weight 0.5 and reflectivity 0.4 turn
    // a slot colour of 1.0 into 0.2. Its alpha is left as set.
    if (k == 7)
      for (int i = 0; i < 3; ++i) v[i + 1] *= s.colourWeight * s.reflectivity[i];
    for (int i = 0; i < 4; ++i) out[i] = Bits(v[i]);
    return true;
  }
  float rgb[3];
  switch (k) {
    case 3:
      for (int c = 0; c < 3; ++c) {
        float d = s.diffuse[c];
        // The mix moves the diffuse light towards the surface colour, less the ambient part. With
        // d 0.2, surface 0.5, ambient product 0.2, slot 2 at 0.1, slot 1 at 1.0 and mix 0.5, the
        // result is 0.2 + (0.5 - 0.3) * 0.5 = 0.3. The clamp stops a large ambient part from
        // giving negative light.
        if (s.diffuseMix > 0)
          d = std::max(0.0f, d + (s.surfaceColour[c] - (s.ambientLight[c] * s.ambientResponse[c] +
                                                         state.slots[2].value[c + 1]) *
                                                            state.slots[1].value[c + 1]) *
                                     s.diffuseMix);
        rgb[c] = d * s.colourWeight;
      }
      break;
    case 4:
      for (int c = 0; c < 3; ++c) rgb[c] = s.specularColour[c] * s.specularLight[c] * s.colourWeight;
      break;
    case 5:
      for (int c = 0; c < 3; ++c) rgb[c] = s.ambientLight[c] * s.ambientResponse[c];
      break;
    case 6:
      for (int c = 0; c < 3; ++c) rgb[c] = s.reflectivity[c] * s.reflectedLight[c] * s.colourWeight;
      break;
    case 8:
      for (int c = 0; c < 3; ++c) rgb[c] = s.transmittedLight[c] * s.transparency[c];
      break;
    case 9:
      for (int c = 0; c < 3; ++c) rgb[c] = s.clearTransparency ? 0.0f : s.transparency[c];
      // Alpha is forced to 1 whatever the sample's own alpha is, and returning here keeps the
      // common Put below from replacing it.
      Put(out, 1.0f, rgb);
      return true;
    case 11:
      Put(out, s.alpha, s.colour);
      return true;
    case 12:
      Put(out, s.coverage, s.coverageColour);
      return true;
    case 13:
      // Word 0 is an integer here, not float bits, so this kind suits layers whose bytes are
      // copied raw and not types 2 and 3.
      out[0] = std::uint32_t(std::uint16_t(s.groupIndex));
      out[1] = out[2] = out[3] = 0;
      return true;
    case 14:
      for (int c = 0; c < 3; ++c) rgb[c] = s.hasTexCoords ? s.texCoords[c] : 0.0f;
      Put(out, 0, rgb);
      // The flag is stored as an integer, so it has to be written after Put, which fills word 0
      // with float bits.
      out[0] = std::uint32_t(s.flagBit30);
      return true;
    case 15: {
      // The mask of n x n bits fills at most the 16 bytes of out.
      const std::int32_t n = std::max(s.sampleGrid, 0);
      // Bits round up to whole bytes: a 4 x 4 grid takes 2 bytes, 5 x 5 takes 4, and 12 x 12 would
      // need 18 and is cut to 16.
      const std::size_t bytes = std::min<std::size_t>((std::size_t(n) * std::size_t(n) + 7) / 8, 16);
      if (s.coverageMask) std::memcpy(out, s.coverageMask, bytes);
      return true;
    }
    default:
      // Kinds 1, 2, 7, 10 and 16 end up here unless their slot is set.
      return false;
  }
  Put(out, s.alpha, rgb);
  return true;
}

std::int32_t SetLayerData(LayerPixelState& state, std::int32_t id, const void* data) {
  LayerRecord* layer = ID2Layer(state, id);
  if (!layer) return -1;
  if (layer->dataSize > 16) {
    layer->valueBuffer.Clear();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::int32_t i = 0; i < layer->dataSize; ++i) layer->valueBuffer.Append(bytes[i]);
  } else {
    // All 16 bytes are copied whatever dataSize is, so data must point to four full words even for
    // a 3-byte layer.
    std::memcpy(layer->inlineValue, data, 16);
  }
  layer->valueSet = true;
  return 0;
}

std::int32_t GetLayerData(LayerPixelState& state, std::int32_t id, const LayerSample& sample, void* out) {
  LayerRecord* layer = ID2Layer(state, id);
  if (!layer) return -1;
  // A value set for this sample wins over the standard kind. The caller's buffer must hold 16
  // bytes, or dataSize bytes when that is more.
  if (layer->valueSet) {
    if (layer->dataSize > 16) std::memcpy(out, layer->valueBuffer.Data(), std::size_t(layer->dataSize));
    else std::memcpy(out, layer->inlineValue, 16);
    return 0;
  }
  std::uint32_t words[4] = {};
  if (!StandardData(state, layer->info.standardKind, sample, words)) return -1;
  std::memcpy(out, words, 16);
  return 0;
}

void NewShadePixel(LayerPixelState& state, const LayerSample& sample, std::int32_t pass) {
  std::uint8_t* N = state.newRecord.Data();
  const std::uint8_t* O = state.oldRecord.Data();
  const std::uint8_t* D = state.defaultRecord.Data();
  // Carrier bytes start from the old record; the bit layers set bits in them.
  for (LayerSet& set : state.sets) {
    if (!set.touched) {
      if (set.dataSize) std::memcpy(N + set.dataOffset, O + set.dataOffset, std::size_t(set.dataSize));
      continue;
    }
    for (LayerRecord& layer : set.layers) {
      const std::int32_t o = layer.dataOffset, s = layer.dataSize;
      if (s == 0) {
        // A bit layer owns no bytes and sets its bit in the carrier: bit 10 is value 4 in byte 1.
        // A layer without a group takes any sample, otherwise the groups must match. The carrier
        // has to come earlier in the set, because its copy from the old record would wipe bits set
        // before it.
        if (layer.info.type == kLayerBitMask && (!layer.group || layer.group == sample.group)) {
          const LayerRecord* carrier = ID2Layer(state, layer.info.carrierId);
          if (carrier && layer.bitNumber / 8 < carrier->dataSize)
            N[carrier->dataOffset + layer.bitNumber / 8] |= std::uint8_t(1u << (layer.bitNumber % 8));
        }
        continue;
      }
      if (!InPassRange(layer, pass) || layer.info.type == kLayerBitMask) {
        std::memcpy(N + o, O + o, std::size_t(s));
        continue;
      }
      std::uint32_t words[4];
      bool have = false;
      if (s <= 16 && layer.valueSet) {
        std::memcpy(words, layer.inlineValue, 16);
        have = true;
      } else if (s <= 16) {
        have = StandardData(state, layer.info.standardKind, sample, words);
      }
      if (!have) {
        std::memcpy(N + o, D + o, std::size_t(s));
        continue;
      }
      // Type 2 stores alpha and colour, type 3 the colour alone: the words (1.0, 0.5, 0, 0) become
      // 255, 127, 0, 0 or 127, 0, 0.
      if (layer.info.type == 2 || layer.info.type == 3) {
        float v[4];
        std::memcpy(v, words, 16);
        if (layer.info.type == 2)
          for (int i = 0; i < 4; ++i) N[o + i] = ToByte(v[i]);
        else
          for (int i = 0; i < 3; ++i) N[o + i] = ToByte(v[i + 1]);
      } else {
        std::memcpy(N + o, words, std::size_t(s));
      }
    }
  }
}

void CombinePixel(LayerPixelState& state, std::int32_t pass) {
  std::uint8_t* O = state.oldRecord.Data();
  const std::uint8_t* N = state.newRecord.Data();
  const std::uint8_t* D = state.defaultRecord.Data();
  for (LayerSet& set : state.sets) {
    if (!set.touched) continue;
    for (LayerRecord& L : set.layers) {
      const std::int32_t o = L.dataOffset, s = L.dataSize;
      // Carriers bear kLayerNoCombine, so this test must come before the flag test or their bits
      // would never be merged. Bits only accumulate; no pass clears one.
      if (L.info.type == kLayerBitMask && s > 0) {
        for (std::int32_t i = 0; i < s; ++i) O[o + i] |= N[o + i];
        continue;
      }
      if ((L.info.flags & kLayerNoCombine) || !InPassRange(L, pass) || s == 0) continue;
      // The layer's first pass replaces the old bytes outright, with no blending.
      if (pass == L.info.firstPass) {
        std::memcpy(O + o, N + o, std::size_t(s));
        continue;
      }
      const LayerRecord* T = L.transId ? ID2Layer(state, L.transId) : nullptr;
      std::uint8_t* c1 = O + o;
      const std::uint8_t* c2 = N + o;
      // Taken before any branch writes to c1, since the comparison would mean nothing afterwards.
      const bool stillDefault = std::memcmp(c1, D + o, std::size_t(s)) == 0;
      if (T) {
        std::uint8_t* t1 = O + T->dataOffset;
        const std::uint8_t* t2 = N + T->dataOffset;
        if (L.info.type == 2 && (L.info.flags & kLayerTransparent)) {
          std::uint32_t c, t, a, n;
          // The words go through locals because a 3-byte layer earlier in the record can leave
          // these offsets off a 4-byte boundary.
          std::memcpy(&c, c1, 4), std::memcpy(&t, t1, 4), std::memcpy(&a, c2, 4), std::memcpy(&n, t2, 4);
          ApplyTransColor(&c, &t, a, n);
          std::memcpy(c1, &c, 4), std::memcpy(t1, &t, 4);
        } else if (L.info.type == 2 && (L.info.flags & kLayerAdditive)) {
          const std::uint32_t S = std::uint32_t(c1[0]) + c2[0];
          if (S == 0) continue;  // both transparent: the old bytes stay
          std::uint8_t r[4];
          r[0] = std::uint8_t(std::min<std::uint32_t>(S, 255));
          for (int i = 1; i < 4; ++i)
            r[i] = std::uint8_t(std::min<std::uint32_t>((c1[i] * std::uint32_t(c1[0]) + t1[i] * std::uint32_t(c2[i])) / S, 255));
          std::memcpy(c1, r, 4);
        } else if (L.info.type == 2) {
          for (int i = 1; i < 4; ++i) {
            // A channel that is fully transparent in the new sample adds nothing, and skipping it
            // keeps the divisor at 1 or more.
            if (t2[i] == 255) continue;
            const std::uint32_t d = 510 - t1[i] - t2[i];
            // Each colour is weighted by its opacity. Transparencies 55 and 155 give weights 200
            // and 100, so colours 90 and 30 become (18000 + 3000) / 300 = 70.
            c1[i] = std::uint8_t(std::min<std::uint32_t>((c1[i] * (255u - t1[i]) + c2[i] * (255u - t2[i])) / d, 255));
          }
        } else if (L.info.type == 3) {
          std::uint32_t c, t, a, n;
          // Type 3 has no alpha byte, so an opaque 255 is put in front for ApplyTransColor and
          // dropped again when r is copied back.
          const std::uint8_t cw[4] = {255, c1[0], c1[1], c1[2]}, aw[4] = {255, c2[0], c2[1], c2[2]};
          std::memcpy(&c, cw, 4), std::memcpy(&t, t1, 4), std::memcpy(&a, aw, 4), std::memcpy(&n, t2, 4);
          ApplyTransColor(&c, &t, a, n);
          std::uint8_t r[4];
          std::memcpy(r, &c, 4);
          c1[0] = r[1], c1[1] = r[2], c1[2] = r[3];
          if (L.info.flags & kLayerTransparent) std::memcpy(t1, &t, 4);
        } else if (stillDefault) {
          // Other data cannot be blended: the first value that differs from the default keeps the
          // place.
          std::memcpy(c1, c2, std::size_t(s));
        }
        continue;
      }
      if (L.info.type == 2 && L.info.standardKind == 9) {
        c1[0] = 255;
        // Transparencies multiply: 128 with 128 gives (16384 + 1) >> 8 = 64.
        for (int i = 1; i < 4; ++i) c1[i] = std::uint8_t((c1[i] * std::uint32_t(c2[i]) + 1) >> 8);
      } else if (L.info.type == 2 && (L.info.flags & kLayerAdditive)) {
        for (int i = 1; i < 4; ++i) c1[i] = std::uint8_t(std::min<std::uint32_t>(c1[i] + std::uint32_t(c2[i]), 255));
      } else if (L.info.type == 2) {
        const std::uint32_t A1 = c1[0];
        // An opaque old value hides what comes later. Both paths below leave alpha at 255, so one
        // merge closes the layer to further samples.
        if (A1 == 255) continue;
        if (A1 == 0) {
          c1[0] = 255, c1[1] = c2[1], c1[2] = c2[2], c1[3] = c2[3];
          continue;
        }
        const std::uint32_t w = 255 * (255 - A1);
        c1[0] = 255;
        for (int i = 1; i < 4; ++i) c1[i] = std::uint8_t((c2[i] * w + c1[i] * A1) / (A1 + w));
      } else if (L.info.type == 3) {
        for (int i = 0; i < 3; ++i) c1[i] = std::uint8_t(std::min<std::uint32_t>(c1[i] + std::uint32_t(c2[i]), 255));
      } else if (stillDefault) {
        std::memcpy(c1, c2, std::size_t(s));
      }
    }
  }
}
