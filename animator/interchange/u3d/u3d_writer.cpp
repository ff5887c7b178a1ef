/*
 * Builds the whole file in memory as one byte stream: a header, the declaration blocks, then the
 * continuation blocks, with the header's two sizes filled in last. Run walks the nodes first, and
 * each Declare method emits the resources its block names before the block itself. Flags per
 * palette entry stop a resource reached by several paths from being written twice. Declaring a
 * model or a texture also queues its id, and Continuations works through those queues. Names come
 * from tables built once in the constructor, so a declaration and the references to it agree. The
 * first failure ends the run and leaves the caller's buffer untouched.
 */
#include "animator/interchange/u3d/u3d_writer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <map>
#include <set>
#include <sstream>

#include "animator/interchange/u3d/u3d_block.h"
#include "animator/interchange/u3d/u3d_motion_encoding.h"
#include "animator/interchange/u3d/u3d_png.h"
#include "base/platform_text.h"

namespace U3D {

namespace {

constexpr std::uint32_t kProfileNoCompression = 0x00000004;
constexpr std::uint32_t kUtf8 = 106;
// One weight step. A power of two keeps the factor exact: a weight of 0.25 is stored as 16384
// steps.
constexpr float kBoneWeightFactor = 1.0f / 65536.0f;
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Uses the stream's default of six significant digits, so 1234567 comes out as 1.23457e+06.
std::string Text(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Serves one Run: the finished bytes are moved out at its end. The scene is held by reference and
// must outlive the writer.
class FileWriter {
 public:
  FileWriter(const Scene& scene, const WriteQualities& q) : scene_(scene), q_(q) {
    for (int p = 0; p < kPaletteCount; ++p) names_[p] = FileNames(scene, Palette(p));
    // Names and flags are sized from the same palette counts, so a valid id indexes both.
    for (int p = 0; p < kPaletteCount; ++p) written_[p].assign(scene.Count(Palette(p)), false);
  }

  Result Run(Bytes* file);

 private:
  // An id outside the palette gives an empty name. The fallback is static because the result is
  // returned by reference.
  const std::string& NameOf(Palette p, std::uint32_t id) const {
    static const std::string none;
    return id < names_[p].size() ? names_[p][id] : none;
  }
  // False the first time: the entry is then written.
  bool Seen(Palette p, std::uint32_t id) {
    // An id out of range also counts as seen, so callers skip it instead of writing an entry
    // without a name.
    if (id >= written_[p].size() || written_[p][id]) return true;
    written_[p][id] = true;
    return false;
  }
  void Emit(const Block& block) { block.AppendTo(out_); }
  // The entry's object, or one with the defaults for an entry without one.
  template <class T>
  const T& ObjectOr(Palette p, std::uint32_t id) const {
    // One default object per type, static so that the returned reference stays valid after the
    // call.
    static const T plain;
    const T* object = scene_.As<T>(p, id);
    return object ? *object : plain;
  }
  // Wraps blocks in a modifier chain and emits it. Callers pass type 0 for a node, 1 for a model
  // and 2 for a texture, and the chain bears the name of the entry inside it.
  void Chain(const std::string& name, std::uint32_t type, const std::vector<Block>& modifiers) {
    Block chain(kModifierChain);
    chain.String(name);
    chain.U32(type);
    chain.U32(0);
    // The name can have any length, so the count and the nested blocks after it need the padding
    // to start aligned.
    chain.Pad();
    chain.U32(std::uint32_t(modifiers.size()));
    Bytes nested;
    for (const Block& m : modifiers) m.AppendTo(nested);
    chain.Raw(nested);
    Emit(chain);
  }

  Result DeclareNode(std::uint32_t id);
  Result DeclareModel(std::uint32_t id);
  Result DeclareShader(std::uint32_t id);
  void DeclareMaterial(std::uint32_t id);
  Result DeclareTexture(std::uint32_t id);
  Result DeclareMotion(std::uint32_t id);
  void DeclareLight(std::uint32_t id);
  void NodeHeader(Block& b, std::uint32_t id, const Node& n);
  void Continuations();

  const Scene& scene_;
  WriteQualities q_;
  std::vector<std::string> names_[kPaletteCount];
  std::vector<bool> written_[kPaletteCount];
  // Ids in the order they were declared, which is the order Continuations follows.
  std::vector<std::uint32_t> models_, textures_;
  // Runs parallel to textures_: entry i is the encoded image of textures_[i], so both must be
  // pushed together.
  std::vector<Bytes> pngs_;
  // Begins with the header block, so its size at any moment is also an offset from the start of
  // the file.
  Bytes out_;
};

// The fields that every kind of node block begins with. A node without a parent still writes a
// parent count of 1, with an empty parent name.
void FileWriter::NodeHeader(Block& b, std::uint32_t id, const Node& n) {
  b.String(NameOf(kNodePalette, id));
  b.U32(1);
  b.String(n.parent == kNoEntry ? std::string() : NameOf(kNodePalette, n.parent));
  b.F32s(n.matrix.m, 16);
  b.Meta(n.metadata);
}

void FileWriter::DeclareMaterial(std::uint32_t id) {
  if (Seen(kMaterialPalette, id)) return;
  // An entry without an object is written with defaults, so a shader that names it still finds a
  // declaration.
  const MaterialResource* m = &ObjectOr<MaterialResource>(kMaterialPalette, id);
  Block b(kMaterialResource);
  b.String(NameOf(kMaterialPalette, id));
  b.U32(0x3F);
  b.F32s(m->ambient, 3);
  b.F32s(m->diffuse, 3);
  b.F32s(m->specular, 3);
  b.F32s(m->emission, 3);
  b.F32(m->reflectivity);
  // The colour fields take three floats each, so the fourth diffuse component goes out on its own
  // as the opacity.
  b.F32(m->diffuse[3]);
  b.Meta(m->metadata);
  Emit(b);
}

Result FileWriter::DeclareTexture(std::uint32_t id) {
  if (Seen(kTexturePalette, id)) return kOk;
  const auto* t = scene_.As<Texture>(kTexturePalette, id);
  // Unlike a material, a texture has no usable default: there are no pixels to encode, so the
  // whole write fails.
  if (!t) return Failure(kCodeNotFound);
  Bytes png;
  // Encoding happens now, not in Continuations, because the declaration records the PNG's byte
  // count. The bytes are kept so that the image is encoded once.
  if (const Result r = EncodePng(t->rgba.data(), t->width, t->height, &png); Failed(r)) return r;
  Block b(kTextureDeclaration);
  const std::string& name = NameOf(kTexturePalette, id);
  b.String(name);
  // Height comes before width here, the reverse of the order EncodePng takes.
  b.U32(t->height);
  b.U32(t->width);
  b.U8(0x0F);
  b.U32(1);
  b.U8(2);
  b.U8(0x0F);
  b.U16(0);
  // Must equal the number of image bytes the continuation block carries later.
  b.U32(std::uint32_t(png.size()));
  // Lossless PNG is at least as good as any quality asked for.
  b.Meta("sw3d_quality", std::to_string(t->quality));
  b.Meta(t->metadata);
  Chain(name, 2, {b});
  textures_.push_back(id);
  pngs_.push_back(std::move(png));
  return kOk;
}

Result FileWriter::DeclareShader(std::uint32_t id) {
  if (Seen(kShaderPalette, id)) return kOk;
  const Shader* s = &ObjectOr<Shader>(kShaderPalette, id);
  // The material and textures are emitted while this shader's block does not exist yet, which puts
  // them ahead of it in the stream.
  if (s->material != kNoEntry) DeclareMaterial(s->material);
  for (const ShaderLayer& l : s->layers)
    if (l.texture != kNoEntry)
      if (const Result r = DeclareTexture(l.texture); Failed(r)) return r;
  Block b(kLitTextureShader);
  b.String(NameOf(kShaderPalette, id));
  b.U32(s->flags & 0x7);
  b.F32(0);
  b.U32(0x617);
  b.U32(0x606);
  b.U32(1);
  std::uint32_t channels = 0;
  // Sets one bit per layer, so three layers give 0x7. The bound of 32 keeps the shift within the
  // width of the integer.
  for (std::size_t j = 0; j < s->layers.size() && j < 32; ++j) channels |= 1u << j;
  b.U32(channels);
  b.U32(0);
  b.String(s->material == kNoEntry ? std::string() : NameOf(kMaterialPalette, s->material));
  for (const ShaderLayer& l : s->layers) {
    b.String(l.texture == kNoEntry ? std::string() : NameOf(kTexturePalette, l.texture));
    b.F32(l.intensity);
    b.U8(l.blendFunction);
    b.U8(l.blendSource);
    b.F32(l.blendConstant);
    b.U8(l.textureMode);
    // Both matrix fields of a layer are constant identities, not scene data.
    b.F32s(kIdentity, 16);
    b.F32s(kIdentity, 16);
    b.U8(l.repeat);
  }
  // The block's field holds just the low three bits. When higher bits are set, the full value goes
  // into metadata: flags 0x15 write 5 above and "0x15" here.
  if (s->flags & ~0x7u) {
    std::ostringstream flags;
    flags << "0x" << std::hex << s->flags;
    b.Meta("sw3d_flags", flags.str());
  }
  b.Meta(s->metadata);
  Emit(b);
  return kOk;
}

Result FileWriter::DeclareModel(std::uint32_t id) {
  if (Seen(kModelPalette, id)) return kOk;
  const auto* m = scene_.As<ModelResource>(kModelPalette, id);
  if (!m) return Failure(kCodeNotFound);
  // Shaders go first, and they bring their materials and textures with them. A texture that cannot
  // be written therefore fails the model too.
  for (const Style& style : m->styles)
    for (std::uint32_t shader : style.shaders)
      if (const Result r = DeclareShader(shader); Failed(r)) return r;
  const std::string& name = NameOf(kModelPalette, id);
  std::uint32_t coordinates = 0;
  // A layer is a flat list of u, v pairs, so 10 floats add 5 coordinates. All layers share one
  // pool, and Continuations must arrive at the same total.
  for (const auto& layer : m->layers) coordinates += std::uint32_t(layer.size() / 2);
  Block b(kMeshDeclaration);
  b.String(name);
  b.U32(0);
  // Set to 1 when there are no normals. Continuations makes the same test to leave the normal
  // index out of each face corner, and the two must agree or the faces would be misread.
  b.U32(m->normals.empty() ? 1 : 0);
  b.U32(std::uint32_t(m->faces.size()));
  b.U32(std::uint32_t(m->positions.size() / 3));
  b.U32(std::uint32_t(m->normals.size() / 3));
  b.U32(0);
  b.U32(0);
  b.U32(coordinates);
  b.U32(m->shadingCount);
  // Every shading is described alike: all the mesh's layers, each with two-dimensional
  // coordinates, and its own index as the id.
  for (std::uint32_t s = 0; s < m->shadingCount; ++s) {
    b.U32(0);
    b.U32(std::uint32_t(m->layers.size()));
    for (std::size_t l = 0; l < m->layers.size(); ++l) b.U32(2);
    b.U32(s);
  }
  // Minimum and maximum resolution are both the position count, because the base mesh carries the
  // full geometry and no refinement follows.
  b.U32(std::uint32_t(m->positions.size() / 3));
  b.U32(std::uint32_t(m->positions.size() / 3));
  for (int i = 0; i < 3; ++i) b.U32(0);
  for (int i = 0; i < 8; ++i) b.F32(0);
  b.U32(std::uint32_t(m->bones.size()));
  // A skeleton's bones are named uniquely as a palette's entries are, and
  // a parent follows its index.
  std::vector<std::string> boneNames;
  for (const Bone& bone : m->bones) boneNames.push_back(bone.name);
  // Names are settled for the whole skeleton before any bone is written, so a parent later in the
  // list resolves too. With two bones called "arm", a child of the second names "arm_1".
  boneNames = UniqueFileNames(boneNames);
  for (std::size_t i = 0; i < m->bones.size(); ++i) {
    const Bone& bone = m->bones[i];
    b.String(boneNames[i]);
    // A negative or out-of-range parent index makes the bone a root, written with an empty parent
    // name.
    b.String(bone.parent >= 0 && std::size_t(bone.parent) < m->bones.size() ? boneNames[std::size_t(bone.parent)] : "");
    b.U32(0);
    b.F32(bone.length);
    b.F32s(bone.displacement, 3);
    b.F32s(bone.rotation, 4);
  }
  b.Meta("sw3d_quality2", std::to_string(q_.quality2));
  b.Meta(m->metadata);
  Chain(name, 1, {b});
  models_.push_back(id);
  return kOk;
}

Result FileWriter::DeclareMotion(std::uint32_t id) {
  if (Seen(kMotionPalette, id)) return kOk;
  const Motion& m = ObjectOr<Motion>(kMotionPalette, id);
  Block b(kMotionResource);
  // The block is still local here, so a failure leaves no partial motion in the stream.
  if (const Result r = WriteMotion(b, NameOf(kMotionPalette, id), m, q_.quality1); Failed(r)) return r;
  b.Meta(m.metadata);
  Emit(b);
  return kOk;
}

void FileWriter::DeclareLight(std::uint32_t id) {
  if (Seen(kLightPalette, id)) return;
  const LightResource* l = &ObjectOr<LightResource>(kLightPalette, id);
  Block b(kLightResource);
  b.String(NameOf(kLightPalette, id));
  b.U32(1);
  b.U8(l->type);
  b.F32s(l->colour, 3);
  b.F32(1);
  // Constant, linear and quadratic attenuation: the light does not fade with distance.
  b.F32(1), b.F32(0), b.F32(0);
  // The angle is written for type 3 alone; other types get 0 whatever the scene holds.
  b.F32(l->type == 3 ? l->spotAngle : 0);
  b.F32(1);
  b.Meta(l->metadata);
  Emit(b);
}

// Has no Seen test, because Run calls it once per id. The node's own block goes first in the chain
// and its modifiers follow.
Result FileWriter::DeclareNode(std::uint32_t id) {
  const auto* n = scene_.As<Node>(kNodePalette, id);
  if (!n) return kOk;  // an entry that never got its node
  const std::string& name = NameOf(kNodePalette, id);
  std::vector<Block> chain;
  switch (n->kind) {
    case NodeKind::kGroup: {
      Block b(kGroupNode);
      NodeHeader(b, id, *n);
      chain.push_back(std::move(b));
      break;
    }
    case NodeKind::kModel: {
      // A model node cannot be written without its model, so a missing one is an error, whereas a
      // missing motion entry gets defaults.
      const auto* model = scene_.As<ModelResource>(kModelPalette, n->resource);
      if (!model) return Failure(kCodeNotFound);
      if (const Result r = DeclareModel(n->resource); Failed(r)) return r;
      if (n->motion != kNoEntry)
        if (const Result r = DeclareMotion(n->motion); Failed(r)) return r;
      Block b(kModelNode);
      NodeHeader(b, id, *n);
      b.String(NameOf(kModelPalette, n->resource));
      b.U32(n->visible ? 3 : 0);
      chain.push_back(std::move(b));
      // A style index past the model's styles means no shading modifier at all.
      if (n->style < model->styles.size()) {
        const Style& style = model->styles[n->style];
        Block s(kShadingModifier);
        s.String(name);
        // The chain's size before the push is the position this modifier will take: the node is 0,
        // so shading is 1.
        s.U32(std::uint32_t(chain.size()));
        s.U32(1);
        s.U32(std::uint32_t(style.shaders.size()));
        // One list of one shader per shading. Faces refer to shadings by number, so the style's
        // order has to be kept.
        for (std::uint32_t shader : style.shaders) {
          s.U32(1);
          s.String(NameOf(kShaderPalette, shader));
        }
        s.Meta("sw3d_style", style.name);
        chain.push_back(std::move(s));
      }
      if (n->motion != kNoEntry) {
        Block a(kAnimationModifier);
        a.String(name);
        // Position 2 after a shading modifier, or 1 when the node has no valid style.
        a.U32(std::uint32_t(chain.size()));
        a.U32(1);
        a.F32(1);
        a.U32(1);
        a.String(NameOf(kMotionPalette, n->motion));
        a.U32(0);
        a.F32(0);
        a.F32(1);
        a.F32(0);
        chain.push_back(std::move(a));
      }
      break;
    }
    case NodeKind::kLight: {
      DeclareLight(n->resource);
      Block b(kLightNode);
      NodeHeader(b, id, *n);
      b.String(NameOf(kLightPalette, n->resource));
      chain.push_back(std::move(b));
      break;
    }
    case NodeKind::kView: {
      // The scene has no palette entry for this resource, so it is made from the node and shares
      // its name. It is emitted at once to stand before the chain that refers to it.
      Block r(kViewResource);
      r.String(name);
      r.U32(1);
      // The view's root is the node in palette entry 0.
      r.String(NameOf(kNodePalette, 0));
      r.U32(0);
      r.U32(0);
      for (int i = 0; i < 4; ++i) r.F32(0);
      r.F32(0), r.F32(1000);
      Emit(r);
      Block b(kViewNode);
      NodeHeader(b, id, *n);
      b.String(name);
      b.U32(std::uint32_t(n->projection));
      b.F32(0.1f), b.F32(1e6f), b.F32(n->fieldOfView);
      b.F32(1), b.F32(1), b.F32(0), b.F32(0);
      b.U32(0), b.U32(0);
      // Each setting repeats the same key, so only their order tells them apart.
      for (float s : n->settings) b.Meta("sw3d_setting", Text(s));
      if (n->backgroundOn) {
        b.Meta("sw3d_attribute_4000", "1");
        b.Meta("sw3d_background", Text(n->background[0]) + " " + Text(n->background[1]) + " " +
                                      Text(n->background[2]) + " " + Text(n->background[3]));
      }
      chain.push_back(std::move(b));
      break;
    }
  }
  Chain(name, 0, chain);
  return kOk;
}

void FileWriter::Continuations() {
  for (std::uint32_t id : models_) {
    const auto* m = scene_.As<ModelResource>(kModelPalette, id);
    const std::string& name = NameOf(kModelPalette, id);
    std::uint32_t coordinates = 0;
    // Where each layer starts in the shared coordinate pool. With layers of 4 and 6 coordinates
    // the bases are 0 and 4, and index 2 of the second layer is written as 6.
    std::vector<std::uint32_t> layerBase;
    for (const auto& layer : m->layers) {
      layerBase.push_back(coordinates);
      coordinates += std::uint32_t(layer.size() / 2);
    }
    Block b(kBaseMesh);
    b.String(name);
    b.U32(0);
    b.U32(std::uint32_t(m->faces.size()));
    b.U32(std::uint32_t(m->positions.size() / 3));
    b.U32(std::uint32_t(m->normals.size() / 3));
    b.U32(0);
    b.U32(0);
    b.U32(coordinates);
    // Indices per face corner: the position, a normal if there are any, and one per layer. With
    // normals and two layers that is 4, so a face takes 1 + 3 * 4 = 13 numbers.
    const std::size_t perCorner = 1 + (m->normals.empty() ? 0 : 1) + m->layers.size();
    b.Reserve(4 * (m->positions.size() + m->normals.size() + 2 * std::size_t(coordinates) +
                   m->faces.size() * (1 + 3 * perCorner)));
    b.F32s(m->positions.data(), m->positions.size());
    b.F32s(m->normals.data(), m->normals.size());
    for (const auto& layer : m->layers)
      for (std::size_t i = 0; i + 1 < layer.size(); i += 2) {
        // The file's coordinates have four components, so the unused two are zero.
        const float uv00[4] = {layer[i], layer[i + 1], 0, 0};
        b.F32s(uv00, 4);
      }
    // Reused for every face, since all faces of a mesh have the same length.
    std::vector<std::uint32_t> face(1 + 3 * perCorner);
    for (const Face& f : m->faces) {
      std::size_t n = 0;
      face[n++] = f.shading;
      for (int c = 0; c < 3; ++c) {
        face[n++] = f.position[c];
        if (!m->normals.empty()) face[n++] = f.normal[c];
        // Texture indices are grouped by layer, three corners each: layer 1, corner 2 is at index
        // 5.
        for (std::size_t l = 0; l < m->layers.size(); ++l) face[n++] = layerBase[l] + f.texture[l * 3 + c];
      }
      b.U32s(face.data(), n);
    }
    Emit(b);
    if (m->bones.empty()) continue;
    Block w(kBoneWeights);
    w.String(name);
    w.U32(1);
    w.U32(0);
    w.F32(kBoneWeightFactor);
    // One list per position, as the mesh declares them (none past the lists
    // given).
    const std::size_t positions = m->positions.size() / 3;
    w.U32(std::uint32_t(positions));
    constexpr std::int64_t kWhole = 65536;  // 1 / kBoneWeightFactor
    static const std::vector<Influence> kNone;
    for (std::size_t p = 0; p < positions; ++p) {
      const std::vector<Influence>& influences = p < m->weights.size() ? m->weights[p] : kNone;
      w.U32(std::uint32_t(influences.size()));
      // Quantised by their running sum: rounding each weight alone lets the
      // others pass 1 on a vertex of many bones, and the last weight, what
      // they leave of 1, would come out negative.
      double sum = 0;
      std::int64_t written = 0;
      for (std::size_t i = 0; i < influences.size(); ++i) {
        w.U32(influences[i].bone);
        // The last influence writes its bone but no weight, as a reader takes what is left of 1. A
        // vertex with one bone therefore stores no weight.
        if (i + 1 == influences.size()) break;
        sum += double(influences[i].weight);
        // Once the sum is not finite it stays so, and this and the remaining written weights of
        // the vertex come out as 0.
        const double at = std::isfinite(sum) ? sum * double(kWhole) : 0.0;
        // The lower bound keeps a negative weight from producing a negative step, and the upper
        // bound keeps the total within 1. Weights 0.3, 0.3 and 0.4 reach 19661, then 39322, so
        // 19661 is written twice and 26214 is left for the last.
        const auto upTo = std::int64_t(std::llround(std::clamp(at, double(written), double(kWhole))));
        w.U32(std::uint32_t(upTo - written));
        written = upTo;
      }
    }
    Emit(w);
  }
  for (std::size_t i = 0; i < textures_.size(); ++i) {
    Block b(kTextureContinuation);
    b.String(NameOf(kTexturePalette, textures_[i]));
    // Each texture has a single image, so its index is 0.
    b.U32(0);
    b.Raw(pngs_[i]);
    Emit(b);
  }
}

Result FileWriter::Run(Bytes* file) {
  Block header(kFileHeader);
  header.U16(0);
  header.U16(0);
  header.U32(kProfileNoCompression);
  header.U32(0);  // the declaration size, set below
  header.U64(0);  // the file size, set below
  header.U32(kUtf8);
  Emit(header);
  // Nodes pull in the resources they use; the loops below then reach only those still unwritten.
  for (std::uint32_t id = 0; id < scene_.Count(kNodePalette); ++id)
    if (const Result r = DeclareNode(id); Failed(r)) return r;
  // Resources no node names still go out, each kind after what it names.
  for (std::uint32_t id = 0; id < scene_.Count(kLightPalette); ++id) DeclareLight(id);
  for (std::uint32_t id = 0; id < scene_.Count(kMaterialPalette); ++id) DeclareMaterial(id);
  for (std::uint32_t id = 0; id < scene_.Count(kTexturePalette); ++id)
    if (const Result r = DeclareTexture(id); Failed(r)) return r;
  for (std::uint32_t id = 0; id < scene_.Count(kShaderPalette); ++id)
    if (const Result r = DeclareShader(id); Failed(r)) return r;
  // Entries without a model are skipped here, because DeclareModel would fail the whole write for
  // them.
  for (std::uint32_t id = 0; id < scene_.Count(kModelPalette); ++id)
    if (scene_.As<ModelResource>(kModelPalette, id))
      if (const Result r = DeclareModel(id); Failed(r)) return r;
  for (std::uint32_t id = 0; id < scene_.Count(kMotionPalette); ++id)
    if (const Result r = DeclareMotion(id); Failed(r)) return r;
  // Taken before the continuations are added, so it covers the header block and all declarations.
  const auto declarations = std::uint32_t(out_.size());
  Continuations();
  const std::uint64_t size = out_.size();
  // Header data starts after its 12-byte block header.
  for (int i = 0; i < 4; ++i) out_[12 + 8 + i] = std::uint8_t(declarations >> (8 * i));
  // Two 16-bit fields, the profile and the declaration size fill the first 12 data bytes, so the
  // file size starts there. Bytes go out lowest first on any machine.
  for (int i = 0; i < 8; ++i) out_[12 + 12 + i] = std::uint8_t(size >> (8 * i));
  *file = std::move(out_);
  return kOk;
}

}  // namespace

// The result is indexed by entry id, so entries without an object keep their place too.
std::vector<std::string> FileNames(const Scene& scene, Palette palette) {
  std::vector<std::string> texts;
  for (std::uint32_t id = 0; id < scene.Count(palette); ++id) texts.push_back(scene.Name(palette, id));
  return UniqueFileNames(texts);
}

// A counter already used as a plain name is skipped: "a", "a_1", "a" gives "a", "a_1", "a_2".
std::vector<std::string> UniqueFileNames(const std::vector<std::string>& texts) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  // The next counter to try per text: thousands of entries of one name
  // (a pattern without wildcard) take each counter once.
  std::map<std::string, int> next;
  for (const std::string& text : texts) {
    // The file declares its strings UTF-8: a name of other bytes (an old
    // project's text) has each byte that starts no character replaced.
    const std::string base = FWUtf16ToUtf8(FWUtf8ToUtf16(text));
    std::string name = base;
    // The counter is held by reference into the map, so the next duplicate of this text resumes
    // after the last one used.
    if (taken.count(name))
      for (int& n = next.try_emplace(base, 1).first->second;; ++n) {
        std::string candidate = base + "_" + std::to_string(n);
        if (!taken.count(candidate)) {
          name = std::move(candidate);
          ++n;
          break;
        }
      }
    // The file's strings hold at most 65535 bytes.
    if (name.size() > 0xFFFF) name.resize(0xFFFF);
    taken.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

// Turns a failed allocation anywhere in the run into a result code; other exceptions pass through
// to the caller.
Result Write(const Scene& scene, const WriteQualities& qualities, std::vector<std::uint8_t>* file) {
  try {
    return FileWriter(scene, qualities).Run(file);
  } catch (const std::bad_alloc&) {
    return Failure(kCodeOutOfMemory);
  }
}

}  // namespace U3D
