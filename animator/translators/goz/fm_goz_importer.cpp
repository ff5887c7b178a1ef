/*
 * Turns a GoZ mesh into one new group of the target, with one material that carries up to three
 * textures. The file is first read whole into a GoZFile, whose option bits then steer axis signs,
 * face order and texture signs. Faces and texture coordinates are joined by a corner number that
 * counts through all faces in file order. AddFaces therefore has to run before AddTexCoords, which
 * asks the group for the size of each polygon.
 */
#include "animator/translators/goz/fm_goz_importer.h"

#include <algorithm>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/bab_export_source.h"
#include "animator/translators/bab_import_target.h"
#include "animator/translators/bab_material.h"
#include "animator/translators/goz/goz_file.h"
#include "animator/translators/group.h"
#include "animator/translators/model_road.h"
#include "animator/translators/obj/referenced_file.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_stream.h"

namespace BabelLib {

namespace {

constexpr std::int32_t kColorChannel = 5;
// Used for both the displacement map and the normal map; kNormalMapFlag tells them apart.
constexpr std::int32_t kBumpChannel = 1;
constexpr std::uint32_t kNormalMapFlag = 1u << 10;
constexpr std::uint32_t kCropFlavourFlag = 1u << 31;

TW_Point3<float> OrientedPoint(TW_Point3<float> p, std::uint32_t options) {
  // An axis is negated when its keep bit is clear, and the swap comes after the signs. With only
  // kSwapYZ set, (1, 2, 3) becomes (-1, -2, -3) and then (-1, -3, -2).
  if (!(options & GoZFile::kKeepX)) p.x = -p.x;
  if (!(options & GoZFile::kKeepY)) p.y = -p.y;
  if (!(options & GoZFile::kKeepZ)) p.z = -p.z;
  if (options & GoZFile::kSwapYZ) std::swap(p.y, p.z);
  return p;
}

void AddPoints(GroupSpace::Group& group, const GoZFile& f) {
  // Either array is enough to colour the points: without a mask alpha is 255, without colours the
  // point is white. An array that is not empty must have an entry for each point.
  const bool colored = !f.mask.empty() || !f.colors.empty();
  for (std::size_t i = 0; i < f.points.size(); ++i) {
    group.SetPoint(int(i), OrientedPoint(f.points[i], f.options));
    if (!colored) continue;
    // The high byte of the mask value becomes alpha: 0x8000 gives 128.
    const std::uint8_t alpha = f.mask.empty() ? 255 : std::uint8_t(f.mask[i] >> 8);
    const auto c = f.colors.empty() ? std::array<std::uint8_t, 4>{255, 255, 255, 255} : f.colors[i];
    group.SetPointColor(int(i), alpha, c[2], c[1], c[0]);
  }
}

void AddFaces(GroupSpace::Group& group, const GoZFile& f, int material) {
  const bool reverse = !(f.options & GoZFile::kKeepFaceOrder);
  GroupSpace::CornerIndexList* corners = group.GetCornerIndices();
  unsigned corner = 0;
  for (std::size_t k = 0; k < f.faces.size(); ++k) {
    const unsigned n = f.FaceSize(k);
    // Room for four corners, the most that a face may have here.
    unsigned long points[4];
    unsigned texCorners[4];
    for (unsigned i = 0; i < n; ++i) {
      // Points and texture corners are reversed together, so each point keeps its own coordinates.
      // A triangle 7, 8, 9 starting at corner 6 is stored as 9, 8, 7 with texture corners 8, 7, 6.
      const unsigned from = reverse ? n - 1 - i : i;
      points[i] = static_cast<unsigned long>(std::int64_t(f.faces[k][from]));
      texCorners[i] = corner + from;
    }
    group.AddPolygonPoints(n, points, Bab_ARGB{255, 255, 255, 255}, material);
    if (corners) {
      // Taken before the insertion, so it is the position of this polygon's first entry: a
      // triangle followed by a quad gives 0 and 3.
      corners->texCoordStarts.push_back(unsigned(corners->texCoordCorners.size()));
      corners->texCoordCorners.insert(corners->texCoordCorners.end(), texCorners, texCorners + n);
    }
    corner += n;
  }
}

// Each face's pairs in file order at its corner numbers.
void AddTexCoords(GroupSpace::Group& group, const GoZFile& f) {
  const unsigned pairs = f.TexCoordPairsPerFace();
  const float su = f.options & GoZFile::kNegateU ? -1.0f : 1.0f;
  const float sv = f.options & GoZFile::kNegateV ? -1.0f : 1.0f;
  unsigned corner = 0;
  for (std::size_t k = 0; k < f.faces.size(); ++k) {
    const unsigned n = group.GetPolygonSize(unsigned(k));
    // Each face takes up the same number of pairs, whatever its size: with four pairs, face 2
    // starts at float 16, and a triangle leaves its fourth pair unread.
    const float* uv = f.texCoords.data() + k * pairs * 2;
    // A quad of a three-pair block has no fourth pair: it takes (0, 0).
    for (unsigned i = 0; i < n; ++i, ++corner) {
      const bool held = i < pairs;
      group.SetTexCoord(int(corner), {held ? su * uv[2 * i] : 0.0f, held ? sv * uv[2 * i + 1] : 0.0f, 0.0f});
    }
  }
}

// Accepts both separators and drops empty parts: "maps//wood.tga" gives the folder "maps" and the
// leaf "wood.tga". A path that ends in a separator gives an empty leaf.
void SplitFolders(std::string path, std::vector<std::string>& folders, std::string& leaf) {
  std::replace(path.begin(), path.end(), '/', '\\');
  folders.clear();
  std::string part;
  for (char c : path) {
    if (c == '\\') {
      if (!part.empty()) folders.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  leaf = part;
}

}  // namespace

bool Fm_GoZ_Importer::Probe(Atlas::Strm_Stream& stream) {
  Atlas::Strm_PositionGuard back(stream);
  if (Atlas::Strm_BytesLeft(stream) < 4) return false;
  Atlas::Strm_ByteOrderAdapter a{&stream, 0};
  return a.Read32() == Atlas::MakeFourCC("GoZb");
}

int GoZNewGroup(Bab_ImportTarget& target, const std::string& name) {
  // Always a number after the current group, so the mesh is not merged into that one.
  const int id = target.GetCurrentGroup() + 1;
  target.SelectGroup(id);
  if (GroupSpace::Group* group = target.GetGroup(id)) group->name = name.empty() ? "unnamed" : name;
  return id;
}

std::unique_ptr<Bab_Texture> GoZTexture(const std::string& name, std::int32_t channel, const std::string& gozFolder,
                                        std::uint32_t options) {
  if (name.empty()) return nullptr;
  std::vector<std::string> folders;
  std::string leaf;
  SplitFolders(name, folders, leaf);
  if (leaf.empty()) return nullptr;
  Atlas::FS_Locator beside(gozFolder.c_str());
  beside.Append(leaf.c_str());
  std::vector<std::string> components;
  // A file of that name beside the model wins, and its stored spelling and folders are used.
  // Otherwise the folders written in the model are kept, even though the image was not found
  // there.
  if (!gozFolder.empty() && ResolveCaseInsensitive(beside)) {
    components = Atlas::FS_StoredComponents(beside);
    leaf = components.back();
    components.pop_back();
  } else {
    components = folders;
  }
  auto texture = std::make_unique<Bab_Texture>();
  texture->channel = channel;
  texture->projection = 1;
  texture->mapClass = 1;
  texture->size[0] = 1.0;
  texture->size[1] = options & GoZFile::kPositiveTextureSize ? 1.0 : -1.0;
  texture->size[2] = 1.0;
  texture->wrapU = texture->wrapV = 3;
  texture->imageName = leaf;
  texture->imageFolders = components;
  texture->mapFlags |= kCropFlavourFlag;
  return texture;
}

void Fm_GoZ_Importer::Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions&) {
  target.BeginImport();
  GoZFile f;
  if (!f.Read(stream)) throw Bab_FormatErrorX("Unable to read file");
  const int id = GoZNewGroup(target, f.objectName);
  GroupSpace::Group* group = target.GetGroup(id);
  if (!group) return;
  // Has to be in place before AddFaces, which records texture corners only when the group has this
  // list.
  if (!f.texCoords.empty()) group->SetCornerIndices(new GroupSpace::CornerIndexList());
  AddPoints(*group, f);
  auto* materials = dynamic_cast<Bab_MaterialTarget*>(&target);
  auto* materialList = dynamic_cast<Bab_MaterialSource*>(&target);
  // The material is added after the faces, so its index is foretold from the present count: with
  // three materials in the target, the faces name number 3. Without material support they get -1.
  const int material = materials ? (materialList ? materialList->GetMaterialCount() : 0) : -1;
  AddFaces(*group, f, material);
  if (!f.texCoords.empty()) AddTexCoords(*group, f);
  if (materials) {
    Bab_Material m;
    m.name = f.materialName.empty() ? "unnamed" : f.materialName;
    // The folder comes from the import settings, as the stream is not asked for a path.
    const std::string folder = FolderOfPath(ImportSettingsGet().importSourcePath).PathString();
    if (auto t = GoZTexture(f.colorTexture, kColorChannel, folder, f.options)) m.AddTexture(std::move(t));
    if (auto t = GoZTexture(f.displacementMap, kBumpChannel, folder, f.options)) {
      t->bumpAmplitude = t->displacementScale = f.displacementStrength;
      t->displacementOffset = 0.5f;
      m.AddTexture(std::move(t));
    }
    if (auto t = GoZTexture(f.normalMap, kBumpChannel, folder, f.options)) {
      t->mapFlags |= kNormalMapFlag;
      t->bumpAmplitude = 1.0f;
      m.AddTexture(std::move(t));
    }
    materials->AddMaterial(m);
  }
  target.EndImport();
}

}  // namespace BabelLib
