#pragma once
// Reads back the commands and frame scene data that the hand-off writes, by
// the renderer's rules: the camera record, the light list with its flag
// driven fields, the background record, the sky block when render-flags bit
// 6 asks for it, the optional 'cgil' and 'layr' blocks, and the objects with
// their override records up to the 0 tag.  Anything it does not expect
// fails the test at that point, so a writer that drifts from the reader's
// order shows up here.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/fourcc.h"

namespace handoff_test {

class ByteReader {
 public:
  explicit ByteReader(const std::vector<std::uint8_t>& bytes, std::size_t at = 0) : b_(bytes), at_(at) {}
  std::uint32_t Word() { return Atlas::LoadBE32(Take(4)); }
  std::int32_t Int() { return std::int32_t(Word()); }
  std::uint16_t Short() { return Atlas::LoadBE16(Take(2)); }
  std::uint8_t Byte() { return *Take(1); }
  float Float() { return std::bit_cast<float>(Word()); }
  double Double() { return std::bit_cast<double>(Atlas::LoadBE64(Take(8))); }
  std::string Code() { return Atlas::FourCCText(Word()); }
  std::string PeekCode() const { return at_ + 4 <= b_.size() ? Atlas::FourCCText(Atlas::LoadBE32(&b_[at_])) : ""; }
  std::vector<std::uint8_t> Bytes(std::size_t n) {
    const std::uint8_t* p = Take(n);
    return std::vector<std::uint8_t>(p, p + n);
  }
  void Skip(std::size_t n) { Take(n); }
  bool AtEnd() const { return at_ >= b_.size(); }
  std::size_t Position() const { return at_; }

 private:
  const std::uint8_t* Take(std::size_t n) {
    if (at_ + n > b_.size()) throw std::out_of_range("read past the end at " + std::to_string(at_));
    const std::uint8_t* p = &b_[at_];
    at_ += n;
    return p;
  }
  const std::vector<std::uint8_t>& b_;
  std::size_t at_;
};

// One override record of an object: its tag, and for the length forms the
// length word (negative: a pool reference) and an inline body.
struct OverrideRecord {
  std::string tag;
  std::int32_t length = 0;
  std::vector<std::uint8_t> body;
  std::vector<std::string> options;  // map and shader option tags
  float real = 0;                    // 'RADE'
};

struct ObjectRecord {
  std::vector<std::int32_t> layers;  // a real 'layr' block: flag, then the ordinals
  std::int32_t offset = 0;  // of the FORM 'GRUP'
  std::int32_t file = 0;
  std::int32_t plugIn = 0;
  std::vector<std::uint8_t> plugInData;
  std::vector<OverrideRecord> records;
  const OverrideRecord* Find(const std::string& tag) const {
    for (const auto& r : records)
      if (r.tag == tag) return &r;
    return nullptr;
  }
};

struct LightRecord {
  std::int32_t kind = 0;
  std::int32_t subtype = 0;
  std::uint32_t flags = 0;
  std::vector<std::uint8_t> extension;
  std::uint16_t colour[4] = {};
  float intensity = 0;
  std::vector<float> aim;       // the six reals of 0x2 or 0x20000
  std::vector<float> target;    // 0x20
  std::int32_t shadowFile = -1;
  std::int32_t shadowSamples = 0, shadowSize = 0;
  std::int32_t separateWord = 0;  // 0x4000
};

struct SceneRecord {
  std::string code;
  std::int32_t glowSource = 0;
  std::int32_t output = 0;
  std::uint32_t words[3] = {};
  std::int32_t width = 0, height = 0;
  std::int32_t frameNumber = 0;
  double frameTime = 0, frameDuration = 0;
  double lens1 = 0, film1 = 0, nearDistance = 0, lens2 = 0, shutter = 0;
  double plane[3] = {};
  double hScale = 0, shiftX = 0, shiftY = 0;
  std::uint32_t blurWord = 0;
  std::int32_t matrixOffset = 0;
  double m0[16] = {}, m1[16] = {};
  float viewFactor1 = 0, viewFactor2 = 0;
  std::int32_t lightCount = 0;
  std::vector<LightRecord> lights;
  std::uint8_t environment[4] = {}, background[4] = {};
  std::int32_t fogKind = 0;
  std::vector<std::uint8_t> hazeBlock;  // the 24 bytes from the fog kind on
  float backgroundScale = 0;
  bool topGradient = false, bottomGradient = false;
  bool sky = false;
  std::int32_t skySamples = 0;
  std::vector<std::int32_t> skyCounts;
  bool gi = false;
  std::vector<std::uint32_t> giValues;  // the 26 values
  std::vector<std::vector<std::string>> giSlots;  // tags of each of the three slots
  std::int32_t layerKind = -1;  // the test layer state's word (a real block's mode), -1 without a block
  // A real layer block: its file index and each rendered set's name with the
  // lengths of its shader records.
  std::int32_t layerFile = -1;
  std::vector<std::pair<std::string, std::vector<std::int32_t>>> layerSets;
  std::vector<ObjectRecord> objects;
};

// One record of the command stream: a render command with its scene, or one
// of the file records with its words.
struct CommandRecord {
  std::string code;
  std::vector<std::int32_t> words;  // file indices and counts of file records
  SceneRecord scene;
};

class ControlStreamReader {
 public:
  // `at`: where the commands start; `realLayers`: the layer blocks are those
  // of the control-file writer's layer state, not of the test double.
  explicit ControlStreamReader(const std::vector<std::uint8_t>& bytes, std::size_t at = 0, bool realLayers = false)
      : r_(bytes, at), bytes_(bytes), realLayers_(realLayers) {}

  // Up to the end, or up to and with 'QUIT'.
  std::vector<CommandRecord> ReadAll() {
    std::vector<CommandRecord> out;
    while (!r_.AtEnd()) {
      out.push_back(ReadCommand());
      if (out.back().code == "QUIT") break;
    }
    return out;
  }

  CommandRecord ReadCommand() {
    CommandRecord c;
    c.code = r_.Code();
    if (c.code == "MAIN" || c.code == "TEMP" || c.code == "BTMP" || c.code == "GTMP") {
      c.scene = ReadScene(c.code);
    } else if (c.code == "GLOW" || c.code == "GLOT") {
      for (int i = 0; i < 3; ++i) c.words.push_back(r_.Int());
      r_.Float();
      r_.Float();
      if (r_.PeekCode() == "layr") {
        r_.Code();
        ReadFrameLayers(c.scene);
      }
    } else if (c.code == "INIT") {
      for (int i = 0; i < 5; ++i) c.words.push_back(r_.Int());
      c.scene.frameDuration = r_.Double();
      for (int i = 0; i < 3; ++i) c.words.push_back(r_.Int());
    } else if (c.code == "QUIT") {
    } else if (c.code == "BLUR" || c.code == "BLUT") {
      for (int i = 0; i < 3; ++i) c.words.push_back(r_.Int());
    } else if (c.code == "DELT") {
      c.words.push_back(r_.Int());
    } else if (c.code == "QTVR") {
      for (int i = 0; i < 2; ++i) c.words.push_back(r_.Int());
    } else if (c.code == "QTOB") {
      c.words.push_back(r_.Int());
      r_.Skip(40);
    } else if (c.code == "layr") {
      c.words.push_back(r_.Int());
    } else {
      ADD_FAILURE() << "unexpected record " << c.code << " at " << r_.Position() - 4;
      throw std::runtime_error("unexpected record");
    }
    return c;
  }

  SceneRecord ReadScene(const std::string& code) {
    SceneRecord s;
    s.code = code;
    if (code == "GTMP") s.glowSource = r_.Int();
    s.output = r_.Int();
    for (auto& w : s.words) w = r_.Word();
    s.width = r_.Int();
    s.height = r_.Int();
    r_.Float();
    r_.Int();
    r_.Int();
    r_.Skip(r_.Word());  // camera extension
    s.frameNumber = r_.Int();
    s.frameTime = r_.Double();
    s.frameDuration = r_.Double();
    s.lens1 = r_.Double();
    s.film1 = r_.Double();
    s.nearDistance = r_.Double();
    if (s.nearDistance < 0)
      for (double& p : s.plane) p = r_.Double();
    s.hScale = r_.Double();
    r_.Double();
    s.shiftX = r_.Double();
    s.shiftY = r_.Double();
    r_.Double();
    s.lens2 = r_.Double();
    for (int i = 0; i < 5; ++i) r_.Double();
    s.shutter = r_.Double();
    s.blurWord = r_.Word();
    s.matrixOffset = r_.Int();
    for (double& v : s.m0) v = r_.Double();
    for (double& v : s.m1) v = r_.Double();
    s.viewFactor1 = r_.Float();
    s.viewFactor2 = r_.Float();
    s.lightCount = r_.Int();
    for (std::int32_t i = 0; i < s.lightCount; ++i) s.lights.push_back(ReadLight());
    for (auto& b : s.environment) b = r_.Byte();
    for (auto& b : s.background) b = r_.Byte();
    const std::size_t haze = r_.Position();
    s.fogKind = r_.Int();
    r_.Skip(20);
    {
      ByteReader back(bytes_, haze);
      s.hazeBlock = back.Bytes(24);
    }
    s.backgroundScale = r_.Float();
    const std::uint32_t word3 = s.words[2];
    if (word3 & (1u << 7)) s.topGradient = true, r_.Skip(12);
    if (word3 & (1u << 13)) s.bottomGradient = true, r_.Skip(12);
    if (word3 & (1u << 6)) {
      s.sky = true;
      s.skySamples = r_.Int();
      for (int type = 0; type < 2; ++type) {
        const std::int32_t n = r_.Int();
        s.skyCounts.push_back(n);
        for (std::int32_t i = 0; i < n; ++i) ReadMapRecord(r_.Code());
      }
    }
    if (r_.PeekCode() == "cgil") {
      r_.Code();
      s.gi = true;
      for (int i = 0; i < 26; ++i) s.giValues.push_back(r_.Word());
      for (int slot = 0; slot < 3; ++slot) {
        std::vector<std::string> tags;
        if (r_.Int() != 0)
          for (std::string tag = r_.Code(); tag != std::string(4, '\0'); tag = r_.Code()) {
            tags.push_back(tag);
            ReadMapRecord(tag);
          }
        s.giSlots.push_back(tags);
      }
    }
    if (r_.PeekCode() == "layr") {
      r_.Code();
      ReadFrameLayers(s);
    }
    const std::int32_t objects = r_.Int();
    for (std::int32_t i = 0; i < objects; ++i) s.objects.push_back(ReadObject());
    return s;
  }

  // A group list on its own: the count and the objects.
  std::vector<ObjectRecord> ReadGroupList() {
    std::vector<ObjectRecord> objects;
    const std::int32_t n = r_.Int();
    for (std::int32_t i = 0; i < n; ++i) objects.push_back(ReadObject());
    return objects;
  }

  std::size_t Position() const { return r_.Position(); }
  bool AtEnd() const { return r_.AtEnd(); }

  LightRecord ReadLight() {
    LightRecord l;
    l.extension = r_.Bytes(r_.Word());
    r_.Skip(32 * 8 + 6 * 4 + 4);
    l.kind = r_.Int();
    l.subtype = r_.Int();
    l.flags = r_.Word();
    if (l.kind == 3) l.flags |= 0x20000u;
    else l.flags &= ~0x20000u;
    for (auto& c : l.colour) c = r_.Short();
    l.intensity = r_.Float();
    const std::uint32_t f = l.flags;
    if (f & 0x1) r_.Float();
    if (f & 0x40000) r_.Float();
    if (f & 0x80000) r_.Float(), r_.Short(), r_.Short();
    if (f & 0x10000) r_.Short();
    if (f & (0x2 | 0x20000))
      for (int i = 0; i < 6; ++i) l.aim.push_back(r_.Float());
    if (f & 0x2) r_.Skip(12);
    if (f & 0x4) ReadGlow(f & 0x400000, f & 0x4000000, f & 0x1000000);
    if (f & 0x8) ReadGlow(f & 0x200000, f & 0x2000000, f & 0x800000);
    if (f & 0x10) {
      l.shadowFile = r_.Int();
      r_.Skip(4 * 8);
      l.shadowSamples = r_.Int();
      l.shadowSize = r_.Int();
    }
    if (f & 0x4000) l.separateWord = r_.Int();
    if (f & 0x20)
      for (int i = 0; i < 3; ++i) l.target.push_back(r_.Float());
    if (f & 0x40) {
      if (f & 0x800) r_.Float();
      r_.Int();
      r_.Int();
      ReadBody();
    }
    return l;
  }

 private:
  void ReadGlow(bool fade, bool shadow, bool noise) {
    r_.Skip(8 + 16);
    if (fade) r_.Float();
    if (shadow) r_.Int(), r_.Float();
    if (noise) r_.Skip(4 + 8 + 20 + 16 + 128);
  }

  // A length word and an inline body (nothing more for a reference).
  OverrideRecord ReadBody(const std::string& tag = "") {
    OverrideRecord o;
    o.tag = tag;
    o.length = r_.Int();
    if (o.length > 0) o.body = r_.Bytes(std::size_t(o.length));
    return o;
  }

  OverrideRecord ReadMapRecord(const std::string& tag) {
    OverrideRecord o = ReadBody(tag);
    static const char* kTexture[] = {"ABLD", "DSEA", "HDRI", "PIND", "TALP", "TATR", "TCLP", "TDIS", "TFAL", "TFRM",
                                     "TOPA", "TPFX"};
    static const char* kReflection[] = {"RFRM", "ROPA", "ABLD", "HDRI"};
    static const char* kShader[] = {"SFAL", "SHA2", "ABLD"};
    auto in = [](const std::string& t, auto& list) {
      for (const char* c : list)
        if (t == c) return true;
      return false;
    };
    for (;;) {
      const std::string next = r_.PeekCode();
      const bool option = tag == "TMMN" ? in(next, kTexture) : tag == "RMMN" ? in(next, kReflection) : in(next, kShader);
      if (!option) break;
      o.options.push_back(r_.Code());
      if (next == "HDRI") r_.Skip(33);
      else if (next == "PIND") {
        r_.Int();
        if (r_.Int() != 0) r_.Skip(128);
      } else if (next == "TFAL" || next == "SFAL") r_.Skip(12);
      else if (next == "SHA2") r_.Skip(std::size_t(std::max(0, r_.Int())) - 4);
      else r_.Skip(4);
    }
    return o;
  }

  ObjectRecord ReadObject() {
    ObjectRecord o;
    r_.Skip(r_.Word());
    o.offset = r_.Int();
    o.file = r_.Int();
    o.plugIn = r_.Int();
    if (o.plugIn != 0) o.plugInData = ReadBody().body;
    for (std::string tag = r_.Code(); tag != std::string(4, '\0'); tag = r_.Code()) {
      if (tag == "RADE") {
        OverrideRecord rade;
        rade.tag = tag;
        rade.real = r_.Float();
        o.records.push_back(rade);
      } else if (tag == "TMMN" || tag == "RMMN" || tag == "SHAD") {
        o.records.push_back(ReadMapRecord(tag));
      } else if (tag == "layr") {
        OverrideRecord layer;
        layer.tag = tag;
        layer.length = r_.Int();
        if (realLayers_) {
          o.layers.push_back(layer.length);
          const std::int32_t n = r_.Int();
          for (std::int32_t i = 0; i < n; ++i) o.layers.push_back(r_.Int());
        }
        o.records.push_back(layer);
      } else if (tag == "GIMN" || tag == "GBLR" || tag == "GATR" || tag == "GOUT" || tag == "GLYR" || tag == "GLEX" ||
                 tag == "PORT" || tag == "DEFM" || tag == "DEFB" || tag == "DDEF" || tag == "DDFB" || tag == "MORF") {
        o.records.push_back(ReadBody(tag));
      } else {
        ADD_FAILURE() << "unexpected object record " << tag << " at " << r_.Position() - 4;
        throw std::runtime_error("unexpected object record");
      }
    }
    return o;
  }

  // 'layr' of the frame (its code read).
  void ReadFrameLayers(SceneRecord& s) {
    s.layerKind = r_.Int();
    if (!realLayers_) return;
    s.layerFile = r_.Int();
    if (s.layerKind != 2 && s.layerKind != 3) return;
    const std::int32_t sets = r_.Int();
    for (std::int32_t i = 0; i < sets; ++i) {
      const std::uint8_t length = r_.Byte();
      const std::vector<std::uint8_t> name = r_.Bytes(length);
      std::vector<std::int32_t> shaders;
      const std::int32_t n = r_.Int();
      for (std::int32_t k = 0; k < n; ++k) {
        EXPECT_EQ(r_.Code(), "SHAD");
        shaders.push_back(r_.Int());
        r_.Skip(std::size_t(shaders.back()));
        if (r_.PeekCode() == "SHA2") {
          r_.Code();
          r_.Skip(r_.Word() - 4);
        }
      }
      s.layerSets.push_back({std::string(name.begin(), name.end()), shaders});
    }
  }

  ByteReader r_;
  const std::vector<std::uint8_t>& bytes_;
  bool realLayers_ = false;
};

}  // namespace handoff_test
