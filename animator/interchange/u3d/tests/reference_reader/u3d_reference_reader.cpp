/*
 * Rebuilds the contents of a U3D file from its bytes as plain records plus a list of complaints.
 * Read walks the top level and hands blocks to Reader::Take, which cuts one out, stores it and
 * passes its data to Decode; a modifier chain calls Take again for the blocks inside it. A broken
 * rule that leaves the cursor in step is added to errors and reading goes on, while data that
 * cannot be read on throws and ends the read with what was gathered so far. Mesh and texture data
 * are checked against counts kept from their earlier declarations.
 */
#include "animator/interchange/u3d/tests/reference_reader/u3d_reference_reader.h"

#include <png.h>

#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>

namespace u3d_reference {

namespace {

// Thrown when a block's data ends before its fields do.
struct Short : std::runtime_error {
  Short() : std::runtime_error("block data ends early") {}
};

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing
// past U+10FFFF.
bool WellFormedUtf8(const std::string& s) {
  // The lead byte gives the number of bytes that follow, the top bits of the code and the least
  // code that needs this length. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC, which is
  // above 0x800 and so accepted.
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    std::uint32_t code = 0, least = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, code = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, code = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, code = c & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (s.size() - i <= extra) return false;  // cut short
    for (std::size_t k = 1; k <= extra; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      code = code << 6 | (t & 0x3F);
    }
    // C0 80 gives code 0, below its least of 0x80, and is refused as overlong; ED A0 80 gives
    // 0xD800, a surrogate.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// A bounds-checked little-endian view of bytes it does not own, so the buffer must outlive it.
// Reads past the end throw Short, and positions count from the start of the view, not of the file.
class Cursor {
 public:
  Cursor(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  std::uint8_t U8() {
    Need(1);
    return p_[at_++];
  }
  std::uint16_t U16() {
    Need(2);
    const std::uint16_t v = std::uint16_t(p_[at_] | p_[at_ + 1] << 8);
    at_ += 2;
    return v;
  }
  std::uint32_t U32() {
    Need(4);
    std::uint32_t v = 0;
    // Goes from the highest byte down, so bytes 78 56 34 12 give 0x12345678 on a host of either
    // byte order.
    for (int i = 3; i >= 0; --i) v = v << 8 | p_[at_ + i];
    at_ += 4;
    return v;
  }
  std::uint64_t U64() {
    // The low word needs its own statement: within one expression the two reads could happen in
    // either order.
    const std::uint64_t low = U32();
    return low | std::uint64_t(U32()) << 32;
  }
  float F32() {
    const std::uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  std::string Text() {
    const std::uint16_t n = U16();
    Need(n);
    std::string s(reinterpret_cast<const char*>(p_ + at_), n);
    at_ += n;
    // The header declares UTF-8 (106) for every string of the file.
    if (!WellFormedUtf8(s)) throw std::runtime_error("a string is not UTF-8");
    return s;
  }
  void Skip(std::size_t n) {
    Need(n);
    at_ += n;
  }
  // Padding is counted from the start of this view. That agrees with the file because blocks begin
  // on multiples of 4 and their data 12 bytes later.
  void AlignTo4() {
    while (at_ % 4) {
      if (U8() != 0) throw std::runtime_error("padding is not zero");
    }
  }
  std::size_t At() const { return at_; }
  std::size_t Left() const { return n_ - at_; }
  const std::uint8_t* Here() const { return p_ + at_; }

 private:
  void Need(std::size_t n) const {
    // at_ never passes n_, so the subtraction cannot wrap, whereas at_ + n could for a huge n.
    if (n > n_ - at_) throw Short();
  }
  const std::uint8_t* p_;
  std::size_t n_;
  std::size_t at_ = 0;
};

bool IsContinuation(std::uint32_t type) {
  return type == 0xFFFFFF3B || type == 0xFFFFFF3C || type == 0xFFFFFF3E || type == 0xFFFFFF5C;
}

std::vector<std::uint8_t> DecodePng(const std::vector<std::uint8_t>& bytes, std::uint32_t* w, std::uint32_t* h) {
  // libpng's simplified API wants the struct zeroed and its version set before the first call.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  // Must come after the header is read, which fills in the file's own format, and before
  // PNG_IMAGE_SIZE, which depends on it. RGBA makes it 4 bytes a pixel.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // On failure w and h are left as the caller set them; a row stride of 0 means rows without gaps.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  *w = image.width, *h = image.height;
  return pixels;
}

// Holds the state of one read: the result being built and the names declared so far. The names are
// kept by kind, so a light and a model may share one.
struct Reader {
  File f;
  std::set<std::string> declared[8];  // 0 nodes, 1 models, 2 lights, 3 views, 4 shaders, 5 materials, 6 textures, 7 motions
  std::uint32_t profile = 0;

  // A missing name is only noted and decoding goes on. Declaring blocks add their own name after
  // their fields are read, so a node that names itself as parent is reported too.
  void Refer(int kind, const std::string& name, const char* what) {
    if (!declared[kind].count(name)) f.errors.push_back(std::string(what) + " names \"" + name + "\" before it is declared");
  }

  // One block from the cursor; its data decoded; chains recurse.
  void Take(Cursor& c, const std::string& chain) {
    RawBlock b;
    b.offset = c.At();
    b.type = c.U32();
    b.dataSize = c.U32();
    b.metaSize = c.U32();
    b.chain = chain;
    // Checked before the copy, so a false size cannot ask for more memory than the container
    // holds. For a block in a chain the container is the chain's data.
    if (b.dataSize > c.Left()) throw std::runtime_error("block data runs past its container");
    b.data.assign(c.Here(), c.Here() + b.dataSize);
    c.Skip(b.dataSize);
    c.AlignTo4();
    if (b.metaSize > c.Left()) throw std::runtime_error("block metadata runs past its container");
    // Made before the Skip, while Here() still points at the metadata; the pairs are then read
    // within metaSize alone.
    Cursor meta(c.Here(), b.metaSize);
    c.Skip(b.metaSize);
    c.AlignTo4();
    if (b.metaSize) {
      const std::uint32_t pairs = meta.U32();
      for (std::uint32_t i = 0; i < pairs; ++i) {
        const std::uint32_t attributes = meta.U32();
        std::string key = meta.Text();
        // Bit 0 marks a binary value, which this reader does not decode, so the read ends here.
        if (attributes & 1) throw std::runtime_error("binary metadata value");
        b.meta.emplace_back(key, meta.Text());
      }
      if (meta.Left()) f.errors.push_back("metadata size larger than its pairs");
    }
    const std::size_t index = f.blocks.size();
    // Stored before it is decoded, so a chain comes ahead of its contents and a block whose
    // decoding throws is still listed.
    f.blocks.push_back(b);
    // Decoding a chain adds to f.blocks and may move its elements. The bytes under d stay put,
    // since a moved vector keeps its buffer, but the reference to meta does not survive, so a case
    // must not use meta after calling Take.
    Cursor d(f.blocks[index].data.data(), f.blocks[index].data.size());
    Decode(f.blocks[index].type, d, f.blocks[index].meta, chain);
    if (d.Left()) f.errors.push_back("block " + std::to_string(index) + " holds bytes past its fields");
  }

  void NodeCommon(Cursor& d, NodeRecord& n) {
    n.name = d.Text();
    const std::uint32_t parents = d.U32();
    // Other counts are reported, yet all parents are read to keep the cursor in step. The last one
    // wins, and with none the parent stays empty and the matrix zero.
    if (parents != 1) f.errors.push_back("node " + n.name + " has " + std::to_string(parents) + " parents");
    for (std::uint32_t i = 0; i < parents; ++i) {
      n.parent = d.Text();
      for (float& v : n.matrix) v = d.F32();
    }
    if (!n.parent.empty()) Refer(0, n.parent, "a node's parent");
  }

  void Decode(std::uint32_t type, Cursor& d, const Pairs& meta, const std::string& chain) {
    switch (type) {
      case 0x00443355: {
        d.U16(), d.U16();
        // Kept in Reader as well, because Read tests bit 2 of it to decide whether continuations
        // can be decoded. Until a header is read it is 0, so they are skipped.
        f.profile = profile = d.U32();
        f.declarationSize = d.U32();
        f.fileSize = d.U64();
        f.encoding = d.U32();
        return;
      }
      case 0xFFFFFF14: {
        const std::string name = d.Text();
        d.U32();  // chain type
        d.U32();  // attributes
        // The name can have any length: "abc" takes 2 + 3 bytes and the two words 8, so 3 zero
        // bytes bring 13 up to 16 before the count.
        d.AlignTo4();
        const std::uint32_t count = d.U32();
        for (std::uint32_t i = 0; i < count; ++i) Take(d, name);
        return;
      }
      case 0xFFFFFF21: case 0xFFFFFF22: case 0xFFFFFF23: case 0xFFFFFF24: {
        NodeRecord n;
        n.type = type;
        n.meta = meta;
        NodeCommon(d, n);
        // The four node kinds share the fields read by NodeCommon; 0xFFFFFF21 has nothing after
        // them.
        if (type == 0xFFFFFF22) {
          n.resource = d.Text();
          n.visibility = d.U32();
          Refer(1, n.resource, "a model node");
        } else if (type == 0xFFFFFF23) {
          n.resource = d.Text();
          Refer(2, n.resource, "a light node");
        } else if (type == 0xFFFFFF24) {
          n.resource = d.Text();
          Refer(3, n.resource, "a view node");
          n.viewAttributes = d.U32();
          n.nearClip = d.F32(), n.farClip = d.F32(), n.fieldOfView = d.F32();
          for (int i = 0; i < 4; ++i) d.F32();
          const std::uint32_t backdrops = d.U32(), overlays = d.U32();
          // Their records are not decoded, so their bytes would also be reported as left over.
          if (backdrops || overlays) f.errors.push_back("view with backdrops or overlays");
        }
        declared[0].insert(n.name);
        f.nodes.push_back(n);
        return;
      }
      case 0xFFFFFF31: {
        MeshRecord m;
        m.name = d.Text();
        m.meta = meta;
        d.U32();
        m.attributes = d.U32();
        m.faceCount = d.U32(), m.positionCount = d.U32(), m.normalCount = d.U32();
        d.U32(), d.U32();
        m.coordinateCount = d.U32();
        m.shadingCount = d.U32();
        for (std::uint32_t s = 0; s < m.shadingCount; ++s) {
          d.U32();
          // Only the last shading's layer count is kept, and the base mesh uses it for every face,
          // so the shadings of a mesh must agree on it.
          m.layers = d.U32();
          for (std::uint32_t l = 0; l < m.layers; ++l) d.U32();
          d.U32();
        }
        d.U32(), d.U32();  // resolutions
        for (int i = 0; i < 3; ++i) d.U32();
        for (int i = 0; i < 8; ++i) d.F32();
        const std::uint32_t bones = d.U32();
        std::set<std::string> boneNames;
        for (std::uint32_t i = 0; i < bones; ++i) {
          BoneRecord b;
          b.name = d.Text();
          b.parent = d.Text();
          d.U32();
          b.length = d.F32();
          for (float& v : b.displacement) v = d.F32();
          for (float& v : b.rotation) v = d.F32();
          // A bone's parent is a bone before it, found by its name: a name
          // two bones share names neither.
          if (!b.parent.empty() && !boneNames.count(b.parent))
            f.errors.push_back("bone " + b.name + " names parent \"" + b.parent + "\" before it is declared");
          // The second bone is stored all the same, since weights refer to bones by index and
          // dropping one would shift those after it.
          if (!boneNames.insert(b.name).second) f.errors.push_back("two bones of " + m.name + " are named " + b.name);
          m.bones.push_back(b);
        }
        declared[1].insert(m.name);
        f.meshes[m.name] = m;
        return;
      }
      case 0xFFFFFF3B: {
        const std::string name = d.Text();
        Refer(1, name, "a base mesh");
        // For an undeclared name this makes an empty record with counts of 0, so a nonempty base
        // mesh reports its counts as well as the name.
        MeshRecord& m = f.meshes[name];
        m.haveBase = true;
        d.U32();
        const std::uint32_t faces = d.U32(), positions = d.U32(), normals = d.U32();
        d.U32(), d.U32();
        const std::uint32_t coordinates = d.U32();
        if (faces != m.faceCount || positions != m.positionCount || normals != m.normalCount ||
            coordinates != m.coordinateCount)
          f.errors.push_back("base mesh counts differ from its declaration: " + name);
        // The product is taken in 64 bits so that it cannot wrap. Passing the test also keeps
        // positions * 3 within 32 bits, because a block's data size is itself a 32-bit number. The
        // two tests below do the same for normals and coordinates.
        if (std::uint64_t(positions) * 12 > d.Left()) throw Short();
        for (std::uint32_t i = 0; i < positions * 3; ++i) m.positions.push_back(d.F32());
        if (std::uint64_t(normals) * 12 > d.Left()) throw Short();
        for (std::uint32_t i = 0; i < normals * 3; ++i) m.normals.push_back(d.F32());
        if (std::uint64_t(coordinates) * 16 > d.Left()) throw Short();
        for (std::uint32_t i = 0; i < coordinates * 4; ++i) m.coordinates.push_back(d.F32());
        // Attribute bit 0 means faces carry no normal indices, and face.normal then stays 0. With
        // normals and one layer a face takes 1 + 3 * 3 = 10 words.
        const bool withNormals = !(m.attributes & 1);
        for (std::uint32_t k = 0; k < faces; ++k) {
          FaceRecord face;
          face.shading = d.U32();
          for (int c = 0; c < 3; ++c) {
            face.position[c] = d.U32();
            if (withNormals) face.normal[c] = d.U32();
            // Grouped by corner: the index for corner c and layer l ends up at texture[c * layers
            // + l].
            for (std::uint32_t l = 0; l < m.layers; ++l) face.texture.push_back(d.U32());
          }
          m.faces.push_back(face);
        }
        return;
      }
      case 0xFFFFFF44: {
        const std::string name = d.Text();
        Refer(1, name, "a bone weight modifier");
        MeshRecord& m = f.meshes[name];
        d.U32(), d.U32();
        const float factor = d.F32();
        const std::uint32_t positions = d.U32();
        if (positions != m.positionCount) f.errors.push_back("bone weights for another position count: " + name);
        for (std::uint32_t i = 0; i < positions; ++i) {
          const std::uint32_t count = d.U32();
          std::vector<std::pair<std::uint32_t, double>> w;
          double used = 0;
          for (std::uint32_t j = 0; j < count; ++j) {
            const std::uint32_t bone = d.U32();
            double weight;
            // Weights but the last are whole steps of factor; the last has a bone index only and
            // takes what is missing to 1. With factor 0.25 and steps 1 and 2, three bones get
            // 0.25, 0.5 and 0.25. A lone bone gets 1, and steps adding up to more than 1 make the
            // last one negative.
            if (j + 1 < count) {
              weight = d.U32() * double(factor);
              used += weight;
            } else {
              weight = 1 - used;
            }
            if (bone >= m.bones.size()) f.errors.push_back("a weight of " + name + " names a bone past its skeleton");
            if (weight < 0) f.errors.push_back("a negative weight in " + name);
            w.emplace_back(bone, weight);
          }
          m.weights.push_back(w);
        }
        return;
      }
      case 0xFFFFFF43: {
        ModifierRecord r{type, chain, {}};
        d.Text();
        d.U32(), d.U32();
        d.F32();
        const std::uint32_t motions = d.U32();
        for (std::uint32_t i = 0; i < motions; ++i) {
          r.names.push_back(d.Text());
          Refer(7, r.names.back(), "an animation modifier");
          d.U32();
          d.F32(), d.F32(), d.F32();
        }
        f.modifiers.push_back(r);
        return;
      }
      case 0xFFFFFF45: {
        ModifierRecord r{type, chain, {}};
        d.Text();
        d.U32(), d.U32();
        // The lists are joined into one: lists of 2 and 1 shaders give three names, with no trace
        // of where the first ended.
        const std::uint32_t lists = d.U32();
        for (std::uint32_t i = 0; i < lists; ++i) {
          const std::uint32_t shaders = d.U32();
          for (std::uint32_t j = 0; j < shaders; ++j) {
            r.names.push_back(d.Text());
            Refer(4, r.names.back(), "a shading modifier");
          }
        }
        f.modifiers.push_back(r);
        return;
      }
      case 0xFFFFFF51: {
        LightRecord l;
        l.name = d.Text();
        l.attributes = d.U32();
        l.type = d.U8();
        for (float& v : l.colour) v = d.F32();
        for (int i = 0; i < 3; ++i) d.F32();
        l.spotAngle = d.F32();
        l.intensity = d.F32();
        declared[2].insert(l.name);
        f.lights[l.name] = l;
        return;
      }
      case 0xFFFFFF52: {
        const std::string name = d.Text();
        const std::uint32_t passes = d.U32();
        std::string root;
        for (std::uint32_t i = 0; i < passes; ++i) {
          // Only the last pass's root is kept. The root node has to come before this block, and
          // this block before the view node that uses it.
          root = d.Text();
          Refer(0, root, "a view resource's root");
          d.U32(), d.U32();
          for (int j = 0; j < 6; ++j) d.F32();
        }
        declared[3].insert(name);
        f.views[name] = root;
        return;
      }
      case 0xFFFFFF53: {
        ShaderRecord s;
        s.name = d.Text();
        s.meta = meta;
        s.attributes = d.U32();
        d.F32();
        d.U32(), d.U32(), d.U32();
        s.channels = d.U32();
        d.U32();
        s.material = d.Text();
        Refer(5, s.material, "a shader");
        for (std::uint32_t j = 0; j < 32; ++j) {
          // A layer is stored only for a set bit, in rising order, so layers is indexed by
          // position and not by channel: channels 0x5 gives layers[0] for channel 0 and layers[1]
          // for channel 2.
          if (!(s.channels >> j & 1)) continue;
          LayerRecord l;
          l.texture = d.Text();
          Refer(6, l.texture, "a shader layer");
          l.intensity = d.F32();
          l.blendFunction = d.U8();
          l.blendSource = d.U8();
          l.blendConstant = d.F32();
          l.mode = d.U8();
          for (int i = 0; i < 32; ++i) d.F32();
          l.repeat = d.U8();
          s.layers.push_back(l);
        }
        declared[4].insert(s.name);
        f.shaders[s.name] = s;
        return;
      }
      case 0xFFFFFF54: {
        MaterialRecord m;
        m.name = d.Text();
        m.attributes = d.U32();
        for (float* c : {m.ambient, m.diffuse, m.specular, m.emissive})
          for (int i = 0; i < 3; ++i) c[i] = d.F32();
        m.reflectivity = d.F32();
        m.opacity = d.F32();
        declared[5].insert(m.name);
        f.materials[m.name] = m;
        return;
      }
      case 0xFFFFFF55: {
        TextureRecord t;
        t.name = d.Text();
        t.meta = meta;
        // Height comes before width in the block.
        t.height = d.U32();
        t.width = d.U32();
        d.U8();
        const std::uint32_t images = d.U32();
        for (std::uint32_t i = 0; i < images; ++i) {
          d.U8(), d.U8();
          d.U16();
          // With several images the last byte count stays, and the continuation is compared with
          // that one.
          t.byteCount = d.U32();
        }
        declared[6].insert(t.name);
        f.textures[t.name] = t;
        return;
      }
      case 0xFFFFFF5C: {
        const std::string name = d.Text();
        Refer(6, name, "a texture continuation");
        d.U32();
        TextureRecord& t = f.textures[name];
        // The image has no length of its own here: it is the rest of the block, copied before the
        // Skip moves the cursor.
        std::vector<std::uint8_t> png(d.Here(), d.Here() + d.Left());
        d.Skip(d.Left());
        if (png.size() != t.byteCount) f.errors.push_back("texture byte count differs: " + name);
        std::uint32_t w = 0, h = 0;
        t.rgba = DecodePng(png, &w, &h);
        // A PNG that fails to decode leaves w and h at 0, so it shows up here unless the declared
        // size is 0 by 0.
        if (w != t.width || h != t.height) f.errors.push_back("texture size differs from its PNG: " + name);
        return;
      }
      case 0xFFFFFF56: {
        MotionRecord m;
        m.name = d.Text();
        const std::uint32_t tracks = d.U32();
        m.timeFactor = d.F32();
        m.rotationFactor = d.F32();
        for (std::uint32_t t = 0; t < tracks; ++t) {
          TrackRecord tr;
          tr.name = d.Text();
          const std::uint32_t keys = d.U32();
          tr.displacementFactor = d.F32();
          tr.scaleFactor = d.F32();
          // Starts at time 0, no displacement, no rotation and scale 1. The first key's values add
          // to these, so a stored scale of 0 means 1.
          KeyRecord prev;
          for (std::uint32_t k = 0; k < keys; ++k) {
            KeyRecord key;
            // The first and last keys hold full floats: time, displacement and scale as
            // differences from the key before, added in float precision, and the rotation as it
            // is. A track of one or two keys has no other form.
            if (k == 0 || k + 1 == keys) {
              key.time = float(float(prev.time) + d.F32());
              for (int i = 0; i < 3; ++i) key.displacement[i] = float(float(prev.displacement[i]) + d.F32());
              for (int i = 0; i < 4; ++i) key.rotation[i] = d.F32();
              for (int i = 0; i < 3; ++i) key.scale[i] = float(float(prev.scale[i]) + d.F32());
            } else {
              const std::uint8_t timeSign = d.U8();
              // Keys in between hold a sign and a whole number of steps. From time 0.5 with a
              // factor of 0.25, sign 0 and 2 steps give 1.0.
              key.time = prev.time + (timeSign ? -1.0 : 1.0) * d.U32() * m.timeFactor;
              std::uint8_t signs = d.U8();
              for (int i = 0; i < 3; ++i)
                key.displacement[i] = prev.displacement[i] + ((signs >> i & 1) ? -1.0 : 1.0) * d.U32() * tr.displacementFactor;
              signs = d.U8();
              double q[4];
              double sum = 0;
              for (int i = 1; i < 4; ++i) {
                // Bits 1 to 3 are the signs of these parts and bit 0 that of q[0], while
                // displacement and scale use bits 0 to 2.
                q[i] = ((signs >> i & 1) ? -1.0 : 1.0) * d.U32() * m.rotationFactor;
                sum += q[i] * q[i];
              }
              // q[0] is not stored but follows from unit length: 0.6, 0 and 0 give 0.8. Rounding
              // can push the sum past 1, and without the max the root would be NaN.
              q[0] = ((signs & 1) ? -1.0 : 1.0) * std::sqrt(std::max(0.0, 1 - sum));
              const double* p = prev.rotation;
              // The stored rotation is a change from the key before, so the result is the
              // quaternion product p * q; the order of the factors matters.
              key.rotation[0] = p[0] * q[0] - p[1] * q[1] - p[2] * q[2] - p[3] * q[3];
              key.rotation[1] = p[0] * q[1] + p[1] * q[0] + p[2] * q[3] - p[3] * q[2];
              key.rotation[2] = p[0] * q[2] - p[1] * q[3] + p[2] * q[0] + p[3] * q[1];
              key.rotation[3] = p[0] * q[3] + p[1] * q[2] - p[2] * q[1] + p[3] * q[0];
              signs = d.U8();
              for (int i = 0; i < 3; ++i)
                key.scale[i] = prev.scale[i] + ((signs >> i & 1) ? -1.0 : 1.0) * d.U32() * tr.scaleFactor;
            }
            tr.keys.push_back(key);
            // Differences build on the key as rebuilt here, rounding included.
            prev = key;
          }
          m.tracks.push_back(tr);
        }
        declared[7].insert(m.name);
        f.motions[m.name] = m;
        return;
      }
      default:
        // Skipping the rest keeps a block of unknown type from being reported for bytes past its
        // fields.
        ++f.unknown;
        d.Skip(d.Left());
        return;
    }
  }
};

}  // namespace

// Gives the first node of that name, or null. The pointer goes into nodes, so it lasts only while
// the File lives and that list is unchanged.
const NodeRecord* File::Node(const std::string& name) const {
  for (const NodeRecord& n : nodes)
    if (n.name == name) return &n;
  return nullptr;
}

// Blocks inside chains count too, but continuations that Read skips are not stored and so are not
// counted.
int File::Count(std::uint32_t type) const {
  int n = 0;
  for (const RawBlock& b : blocks) n += b.type == type;
  return n;
}

File Read(const std::vector<std::uint8_t>& bytes) {
  Reader r;
  // NodeCommon lets an empty parent pass by itself; this entry is for a view resource whose root
  // is "".
  r.declared[0].insert("");  // the world
  Cursor c(bytes.data(), bytes.size());
  try {
    bool first = true;
    std::size_t firstContinuation = 0;
    while (c.Left()) {
      // A continuation of a compressed file is skipped by its sizes.
      Cursor peek(c.Here(), c.Left());
      // Read through a second cursor, so that Take still finds the whole block header at c.
      const std::uint32_t type = peek.U32();
      if (first && type != 0x00443355) r.f.errors.push_back("the file does not start with its header");
      if (IsContinuation(type) && !firstContinuation) firstContinuation = c.At();
      if (IsContinuation(type) && !(r.profile & 4)) {
        const std::uint32_t data = peek.U32(), meta = peek.U32();
        // Three header words, then data and metadata, both rounded up to 4: 5 bytes of data and no
        // metadata make 12 + 8 + 0 = 20.
        c.Skip(12 + ((data + 3) & ~3u) + ((meta + 3) & ~3u));
        continue;
      }
      r.Take(c, "");
      first = false;
    }
    // Without continuations the declarations reach to the end of the file. 0 can stand for none
    // because offset 0 belongs to the header.
    if (!firstContinuation) firstContinuation = bytes.size();
    if (r.f.declarationSize != firstContinuation)
      r.f.errors.push_back("declaration size " + std::to_string(r.f.declarationSize) + ", declarations end at " +
                           std::to_string(firstContinuation));
    if (r.f.fileSize != bytes.size()) r.f.errors.push_back("file size field differs from the file's length");
  } catch (const std::exception& e) {
    // The size checks above sit inside the try, so after a throw they do not run and this message
    // is the last one.
    r.f.errors.push_back(e.what());
  }
  return r.f;
}

}  // namespace u3d_reference
