// The LWOB reader: points, surface names, polygons and surfaces with their
// texture blocks, one group and one material per surface.
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/bab_import_target.h"
#include "animator/translators/chunk_streams.h"
#include "animator/translators/lightwave/fm_lightwave_importer.h"
#include "animator/translators/lightwave/fm_lightwave_texture.h"
#include "animator/translators/lightwave/lightwave_data.h"
#include "animator/translators/lightwave/lightwave_surface.h"
#include "animator/translators/translator_status.h"
#include "base/files/strm_stream.h"

namespace BabelLib {

namespace {

using Atlas::MakeFourCC;

// The corners start inverted, at the largest and smallest floats, so that the first point passed
// to Extend sets both of them. Extend moves all three axes together, so testing x alone is enough
// to tell that no point has arrived.
struct Box {
  TW_Point3<float> min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                       std::numeric_limits<float>::max()};
  // The lower limit is the negated max(), as numeric_limits<float>::min() is the smallest positive
  // normal number and would spoil a box lying wholly below zero.
  TW_Point3<float> max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                       -std::numeric_limits<float>::max()};
  bool Empty() const { return min.x > max.x; }
  void Extend(const TW_Point3<float>& p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
};

// The texture block ids and the channels they open.
struct TextureBlock {
  FourCC id;
  std::int32_t channel;
};
const TextureBlock kTextureBlocks[] = {
    {MakeFourCC("CTEX"), Fm_LightwaveTexture::kColor},        {MakeFourCC("DTEX"), Fm_LightwaveTexture::kDiffuse},
    {MakeFourCC("STEX"), Fm_LightwaveTexture::kSpecular},     {MakeFourCC("RTEX"), Fm_LightwaveTexture::kReflection},
    {MakeFourCC("TTEX"), Fm_LightwaveTexture::kTransparency}, {MakeFourCC("BTEX"), Fm_LightwaveTexture::kBump},
    {MakeFourCC("LTEX"), Fm_LightwaveTexture::kLuminosity},
};

constexpr std::uint32_t kImageReflection = 1u << 1;

// Carries the state that the chunks share. Polygons check their corners against the points read so
// far, and a surface is looked up among the names read so far, so the order of the chunks matters.
// Surface numbers count from one in the polygons; the vectors here and the groups of the target
// use that number less one.
class LWOBReader {
 public:
  // A target may implement just some of the three interfaces. The casts leave null for those it
  // lacks, and the readers test these pointers before use.
  LWOBReader(Bab_ImportTarget& target, Atlas::Strm_Stream& stream)
      : target_(target),
        a_{&stream, 0},
        coordinates_(dynamic_cast<Bab_CoordinateTarget*>(&target)),
        polygons_(dynamic_cast<Bab_PolygonTarget*>(&target)),
        materials_(dynamic_cast<Bab_MaterialTarget*>(&target)) {}

  void ReadChunks(std::uint32_t formSize);
  void FinishObject();

 private:
  void ReadSurfaceNames(LightwaveData& d);
  void ReadPolygons(LightwaveData& d);
  void ReadSurface(LightwaveData& d);
  // flagWord gathers over the subchunks of one surface and is applied after the last of them.
  void ReadSurfaceSubchunk(FourCC id, LightwaveData& d, Bab_Material& m, std::uint16_t& flagWord);

  Bab_ImportTarget& target_;
  Strm_ByteOrderAdapter a_;
  Bab_CoordinateTarget* coordinates_;
  Bab_PolygonTarget* polygons_;
  Bab_MaterialTarget* materials_;
  std::vector<TW_Point3<float>> points_;
  std::vector<std::string> surfaceNames_;
  std::vector<Bab_Material> surfaces_;
  // Grown together with vertexCounts_, both indexed by surface.
  std::vector<Box> boxes_;
  std::vector<std::uint32_t> vertexCounts_;
};

void LWOBReader::ReadChunks(std::uint32_t formSize) {
  WalkLightwaveChunks(a_, formSize, [&](FourCC id, LightwaveData& d) {
    switch (id) {
      // Points are kept here and reach the target only through the polygons that use them, so a
      // point without a polygon is never passed on.
      case MakeFourCC("PNTS"): ReadLightwavePoints(d, points_); break;
      case MakeFourCC("SRFS"):
        if (materials_) ReadSurfaceNames(d);
        break;
      case MakeFourCC("POLS"):
        if (polygons_ && coordinates_) ReadPolygons(d);
        break;
      case MakeFourCC("SURF"):
        if (materials_) ReadSurface(d);
        break;
      default: break;
    }
  });
}

// The position of a name in the list is its surface index, so names are stored in file order and
// repeats are kept: dropping one would shift the surfaces after it. A lookup by a repeated name
// finds the first.
void LWOBReader::ReadSurfaceNames(LightwaveData& d) {
  while (!d.AtEnd()) {
    StatusSetProgress(std::int32_t(d.Position()));
    std::string name;
    d.Name(name);
    surfaceNames_.push_back(name);
  }
}

void LWOBReader::ReadPolygons(LightwaveData& d) {
  int number = 0;
  std::vector<unsigned long> corners;
  while (!d.AtEnd()) {
    StatusSetProgress(std::int32_t(d.Position()));
    const std::uint16_t count = d.U2();
    // Checked before the resize and the reads, so that a false count cannot run past the chunk.
    if (2u * count > d.Left()) throw Bab_FormatErrorX("Bad chunk size");
    corners.resize(count);
    bool inRange = true;
    for (unsigned long& c : corners) {
      c = d.U2();
      // A bad index does not end the loop: the remaining corners must still be read for the stream
      // to stand at the surface number.
      inRange = inRange && c < points_.size();
    }
    int surface = d.I2();
    // The sign only marks that detail polygons follow; -5 means surface 5 with a detail count
    // next.
    if (surface < 0) {
      surface = -surface;
      // Detail polygons: read and dropped.
      const std::uint16_t details = d.U2();
      for (std::uint16_t k = 0; k < details; ++k) {
        const std::uint16_t n = d.U2();
        // Each detail polygon has n two-byte corners and a two-byte surface number, so n = 4 skips
        // 10 bytes.
        d.Skip(2u * n + 2);
      }
    }
    // Surface 0 would give index -1. The polygon is skipped only here, once its whole record has
    // been read, so that the next one starts in the right place.
    if (surface == 0 || !inRange) continue;
    const std::size_t s = std::size_t(surface) - 1;
    if (boxes_.size() <= s) {
      boxes_.resize(s + 1);
      vertexCounts_.resize(s + 1, 0);
    }
    target_.SelectGroup(int(s));
    // Every polygon takes its own copies of its points.
    const std::uint32_t base = vertexCounts_[s];
    vertexCounts_[s] += count;
    for (std::uint16_t i = 0; i < count; ++i) {
      const TW_Point3<float>& p = points_[corners[i]];
      coordinates_->SetPoint(int(base + i), p.x, p.y, p.z);
      boxes_[s].Extend(p);
      // Replaces the file's point index with the group's own number; the point must have been
      // fetched by then.
      corners[i] = base + i;
    }
    if (materials_) materials_->SetCurrentMaterial(int(s));
    // The polygon number runs on across the groups, and a skipped polygon uses none up.
    polygons_->AddPolygon(number++, corners, Bab_ARGB{0, 255, 255, 255});
  }
}

// Matches the chunk to its surface by name and fills that surface's material. A name missing from
// the list is ignored, and a second chunk of the same name works on the same slot.
void LWOBReader::ReadSurface(LightwaveData& d) {
  std::string name;
  d.Name(name);
  const auto found = std::find(surfaceNames_.begin(), surfaceNames_.end(), name);
  if (found == surfaceNames_.end()) return;
  const std::size_t i = std::size_t(found - surfaceNames_.begin());
  if (surfaces_.size() <= i) surfaces_.resize(i + 1);
  // The reference is taken after the resize, which may move the elements. Slots passed over by the
  // resize hold default materials.
  Bab_Material& m = surfaces_[i];
  LightwaveSurfaceBegin(m);
  std::uint16_t flagWord = 0;
  while (!d.AtEnd()) {
    StatusSetProgress(std::int32_t(d.Position()));
    const FourCC id = d.Id();
    const std::uint16_t size = d.U2();
    if (size > d.Left()) throw Bab_FormatErrorX("Bad chunk size");
    const std::uint32_t end = d.Position() + size;
    LightwaveData sub(a_, end);
    ReadSurfaceSubchunk(id, sub, m, flagWord);
    // The subchunk reader shares the stream, so whatever it left unread is skipped here; otherwise
    // the next id would be read from the middle of the data.
    sub.SkipToEnd();
  }
  LightwaveSurfaceFinish(m, flagWord, name);
  target_.SelectGroup(int(i));
  target_.SetGroupName(name.c_str());
}

// Tries the common surface values first, then the ids handled here, then the texture blocks.
// Whatever is left is taken as a parameter of the texture opened last, so the order of subchunks
// in the file carries meaning.
void LWOBReader::ReadSurfaceSubchunk(FourCC id, LightwaveData& d, Bab_Material& m, std::uint16_t& flagWord) {
  if (ReadLightwaveSurfaceValue(id, d, LightwaveLevels::kFractions, m, flagWord)) return;
  switch (id) {
    case MakeFourCC("COLR"):
      // Each byte is scaled to 0..1, so 51 becomes 0.2. Separate statements keep the reads in file
      // order.
      m.diffuseColor.r = d.U1() / 255.0f;
      m.diffuseColor.g = d.U1() / 255.0f;
      m.diffuseColor.b = d.U1() / 255.0f;
      m.diffuseAlpha = d.U1() / 255.0f;
      return;
    case MakeFourCC("SMAN"): m.maxSmoothingAngle = d.F4(); return;
    case MakeFourCC("RIMG"): {
      std::vector<std::string> folders;
      std::string fileName;
      if (!ReadImagePath(d.Adapter(), d.End(), folders, fileName)) return;
      auto texture = std::make_unique<Fm_LightwaveTexture>(Fm_LightwaveTexture::kReflectionImage);
      texture->isReflectionImage = 1;
      texture->imageName = fileName;
      texture->imageFolders = folders;
      m.AddTexture(std::move(texture));
      m.reflectionFlags |= kImageReflection;
      return;
    }
    default: break;
  }
  for (const TextureBlock& block : kTextureBlocks) {
    if (id != block.id) continue;
    std::string type;
    d.Name(type);
    auto texture = std::make_unique<Fm_LightwaveTexture>(block.channel);
    if (texture->SetTypeName(type)) m.AddTexture(std::move(texture));
    if (block.channel == Fm_LightwaveTexture::kReflection) m.reflectionFlags |= kImageReflection;
    return;
  }
  // A parameter of the surface's last texture; none without one.
  if (!m.HasTextures()) return;
  // The cast gives null for a texture of another class, and the parameter is then ignored.
  if (auto* texture = dynamic_cast<Fm_LightwaveTexture*>(m.LastTexture())) texture->ReadParameter(id, d);
}

// The textures become the suite's own with the box of their surface's
// geometry (a point box for a surface no polygon uses); a texture that
// names no image or shader is dropped, having nothing to show.
void LWOBReader::FinishObject() {
  if (!materials_) return;
  // Runs after all chunks, since a box is complete only when every polygon has been read.
  // Materials are added in index order, to agree with the numbers given to SetCurrentMaterial.
  for (std::size_t i = 0; i < surfaces_.size(); ++i) {
    Bab_Material& m = surfaces_[i];
    Box box;
    if (i < boxes_.size()) box = boxes_[i];
    if (box.Empty()) box.min = box.max = {0, 0, 0};
    std::vector<std::unique_ptr<Bab_BaseTexture>> converted;
    for (const auto& texture : m.textures) {
      const auto* lw = dynamic_cast<const Fm_LightwaveTexture*>(texture.get());
      if (!lw || lw->imageName.empty()) continue;
      auto out = std::make_unique<Bab_Texture>();
      lw->ToBabTexture(box.min, box.max, *out);
      converted.push_back(std::move(out));
    }
    // The new list is built aside because the loop above still walks the old one, whose textures
    // are destroyed here.
    m.textures = std::move(converted);
    materials_->AddMaterial(m);
  }
}

}  // namespace

void Fm_LightwaveLWOBImporter::Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions&) {
  if (formSize_ == 0) return;
  const std::uint32_t size = formSize_;
  // Cleared before reading, so that one form size serves one import, even if a chunk throws.
  formSize_ = 0;
  LWOBReader reader(target, stream);
  reader.ReadChunks(size);
  reader.FinishObject();
}

}  // namespace BabelLib
