// The deformer stream's writer, encodings, decoders and differences.
#include "renderer/DeformMgr/source/DeformStreamFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/byte_order.h"
#include "renderer/DeformMgr/source/DeformBones.h"
#include "renderer/DeformMgr/source/DeformLattices.h"
#include "renderer/DeformMgr/source/DeformationData.h"

namespace T = DeformTag;

// The version word and the 12 zero bytes make up the 16-byte header, so the first chunk's tag
// lands at offset 16. A capacity of 0 reserves the default amount; the capacity only saves
// reallocations and does not limit the stream.
GeometryBuffer::GeometryBuffer(std::size_t capacity) {
  bytes_.reserve(capacity ? capacity : kDefaultCapacity);
  Write32(kDeformVersion);
  WriteZeros(12);
}

void GeometryBuffer::Write8(std::uint8_t v) { bytes_.push_back(v); }

void GeometryBuffer::Write16(std::uint16_t v) {
  std::uint8_t b[2];
  Atlas::StoreBE16(b, v);
  WriteBytes(b, 2);
}

void GeometryBuffer::Write32(std::uint32_t v) {
  std::uint8_t b[4];
  Atlas::StoreBE32(b, v);
  WriteBytes(b, 4);
}

void GeometryBuffer::WriteDouble(double v) {
  std::uint8_t b[8];
  Atlas::StoreBEDouble(b, v);
  WriteBytes(b, 8);
}

void GeometryBuffer::WriteVector(const DeformPoint& v) {
  for (double c : v) WriteDouble(c);
}

// Puts out 16 doubles row by row, 128 bytes in all. M reads them back in the same order, so the
// two loops have to change together.
void GeometryBuffer::WriteMatrix(const Atlas::Matrix4& m) {
  for (const auto& row : m.m)
    for (double c : row) WriteDouble(c);
}

void GeometryBuffer::WriteZeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }

// The source must not point into this buffer's own bytes, since the insert may reallocate them.
void GeometryBuffer::WriteBytes(const std::uint8_t* bytes, std::size_t n) { bytes_.insert(bytes_.end(), bytes, bytes + n); }

void GeometryBuffer::BeginChunk(std::uint32_t tag) {
  // The check comes before anything is written, so a refused chunk leaves the bytes and the open
  // list as they were.
  if (open_.size() >= kMaxOpenChunks) throw GeometryBufferNestingX();
  Write32(tag);
  // Remembers the size field's offset, not its address, because later writes may move the buffer.
  // The field holds 0 until EndChunk fills it.
  open_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  Write32(0);
}

void GeometryBuffer::EndChunk() {
  // Without an open chunk the call does nothing, so a surplus EndChunk leaves the bytes unchanged.
  if (open_.empty()) return;
  const std::uint32_t at = open_.back();
  open_.pop_back();
  // The 4 takes off the size field itself. A chunk begun at offset 16 has its size field at 20 and
  // its body at 24; after 32 body bytes the buffer is 56 long and 56 - 20 - 4 = 32 is stored.
  // Nested chunks count in full, tags and sizes included.
  Atlas::StoreBE32(bytes_.data() + at, static_cast<std::uint32_t>(bytes_.size() - at - 4));
}

// The total covers the header too. Both section writers end with this call, so a later section
// simply overwrites the earlier total with the larger one.
void GeometryBuffer::PatchTotal() { Atlas::StoreBE32(bytes_.data() + kDeformSizeAt, static_cast<std::uint32_t>(bytes_.size())); }

void WriteHeadBody(GeometryBuffer& b, std::uint32_t contextFlags, const DeformPoint& origin) {
  b.Write32(kDeformVersion);
  b.Write32(contextFlags);
  b.WriteVector(origin);
}

void WriteObjectBody(GeometryBuffer& b, const Atlas::Matrix4& matrix, const Atlas::Matrix4& inverse) {
  b.WriteMatrix(matrix);
  b.WriteMatrix(inverse);
}

// The field order fixes the offsets ReadRegionBox relies on: 4 + 32 + 4 bytes, then two vectors of
// 24, put the box minimum at 88, its maximum at 112 and the matrices at 136 and 264, ending at
// 392.
void WriteRegionBody(GeometryBuffer& b, const DeformRegionSettings& r) {
  b.Write32(static_cast<std::uint32_t>(r.id));
  b.WriteZeros(32);  // the name stays in the project
  b.Write32(r.flags);
  b.WriteVector(r.position);
  b.WriteVector(r.rotation);
  b.WriteVector(r.box.minimum);
  b.WriteVector(r.box.maximum);
  b.WriteMatrix(r.box.toObject);
  b.WriteMatrix(r.box.fromObject);
}

namespace {

// The kind parameters from offset 32; the caller pads them to 508 bytes.
void WriteKindParameters(GeometryBuffer& b, const DeformerSettings& d) {
  // Each case packs its fields without alignment gaps, and ReadDeformerBody names the resulting
  // offsets as plain numbers. Adding, resizing or reordering a field here means changing the same
  // case there.
  switch (d.kind) {
    case kDeformTaper:
      b.Write8(d.taper.smooth);
      b.Write8(d.taper.sine);
      break;
    case kDeformBend: b.Write8(d.centred); break;
    case kDeformBulge: b.Write8(d.squared); break;
    case kDeformLinearWave:
      b.WriteDouble(d.linearWave.waves);
      b.WriteDouble(d.linearWave.phase);
      b.Write16(static_cast<std::uint16_t>(d.linearWave.squared));
      break;
    case kDeformCircularWave: b.Write16(static_cast<std::uint16_t>(d.circularWaves)); break;
    case kDeformStretch:
      b.WriteVector(d.stretch.boxMinimum);
      b.WriteVector(d.stretch.boxMaximum);
      b.WriteMatrix(d.stretch.capturedMatrix);
      b.WriteMatrix(d.stretch.capturedInverse);
      b.WriteDouble(d.stretch.fade);
      b.Write8(d.stretch.captured);
      break;
    case kDeformBezier:
      for (const DeformPoint& p : d.bezier.controls) b.WriteVector(p);
      b.WriteDouble(d.bezier.value);
      b.Write8(d.bezier.followAnchor);
      break;
    case kDeformBezier2:
      // The longest parameter set: 20 points of 24 bytes run from 32 to 512, the two values follow
      // at 512 and 520, and the two bytes at 528 and 529.
      for (const DeformPoint& p : d.bezier2.controls) b.WriteVector(p);
      b.WriteDouble(d.bezier2.values[0]);
      b.WriteDouble(d.bezier2.values[1]);
      b.Write8(d.bezier2.latticeFlags);
      b.Write8(d.bezier2.segments);
      break;
    case kDeformBones:
      b.WriteMatrix(d.bones.intoBones);
      b.WriteMatrix(d.bones.outOfBones);
      // The list order is the stream order; the reader expects these four words at 288, 292, 296
      // and 300.
      for (std::int32_t v : {d.bones.boneCount, d.bones.refetchFlags, d.bones.blendMode, d.bones.blendPower})
        b.Write32(static_cast<std::uint32_t>(v));
      break;
    case kDeformCircularWave2:
      b.Write32(d.circularWave2.waves);
      for (double v : {d.circularWave2.height, d.circularWave2.wavelength, d.circularWave2.gap,
                       d.circularWave2.radius1, d.circularWave2.radius2})
        b.WriteDouble(v);
      break;
    case kDeformRunWave:
      b.WriteDouble(d.runWave.scale);
      b.Write32(d.runWave.octaves);
      b.WriteDouble(d.runWave.exponent);
      b.WriteVector(d.runWave.offset);
      b.WriteVector(d.runWave.size);
      break;
    default: break;  // Scale, Shear and Twist keep nothing
  }
}

}  // namespace

// The common part takes 32 bytes whatever the kind: the six zeros after the 16-bit kind bring the
// amount to offset 16, and the axis byte with the three deformed bytes brings the flags to 28.
void WriteDeformerBody(GeometryBuffer& b, const DeformerSettings& d) {
  // The body starts somewhere inside a longer stream, so the padding below is measured from here.
  const std::size_t start = b.bytes().size();
  b.Write32(static_cast<std::uint32_t>(d.id));
  b.Write32(static_cast<std::uint32_t>(d.nameId));
  b.Write16(static_cast<std::uint16_t>(d.kind));
  b.WriteZeros(6);
  b.WriteDouble(d.amount);
  b.Write8(static_cast<std::uint8_t>(d.axis));
  for (std::uint8_t f : d.deformed) b.Write8(f);
  b.Write32(d.flags);
  WriteKindParameters(b, d);
  // Fills up to the work reference whatever the kind wrote: a Taper ends at offset 34 and gets 506
  // zeros, a Scale ends at 32 and gets 508. The difference is unsigned, so a kind's parameters
  // must never reach past that offset.
  b.WriteZeros(start + kDeformWorkingAt - b.bytes().size());
  b.WriteZeros(8);  // the work reference, filled by the walk
}

namespace {

// The block holds doubles in the machine's own byte order; copying each out with memcpy avoids any
// alignment demand on the pointer, and WriteDouble then swaps it as needed.
void WriteDoublesAt(GeometryBuffer& b, const std::uint8_t* work, std::size_t at, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    double v;
    std::memcpy(&v, work + at + 8 * k, sizeof v);
    b.WriteDouble(v);
  }
}

// The work block of a lattice kind, field by field, big-endian.
void WriteLatticeWork(GeometryBuffer& b, std::int16_t kind, const std::uint8_t* work) {
  if (kind == kDeformBezier) {
    WriteDoublesAt(b, work, 0, kBezierWorkDoubles);
    return;
  }
  // The Bezier II block has three parts: 60 doubles fill bytes 0 to 479, 20 ids of 4 bytes fill
  // 480 to 559, and 162 doubles run from 560 to 1856. The ids need their own loop because a byte
  // swap depends on the field's width.
  WriteDoublesAt(b, work, 0, 60);
  for (std::size_t k = 0; k < 20; ++k) {
    std::uint32_t id;
    std::memcpy(&id, work + 480 + 4 * k, sizeof id);
    b.Write32(id);
  }
  WriteDoublesAt(b, work, 560, 162);
}

// The bones' weight maps of the whole section, each once, in the order they
// are first met: the 'WCLS' table and the 'WPRC' records the bones name.
std::vector<SkinUserMap> SectionWeightMaps(const std::vector<DeformStreamRegion>& regions) {
  std::vector<SkinUserMap> maps;
  for (const DeformStreamRegion& r : regions)
    for (const BonesWork& w : r.bones)
      for (std::int32_t i = 0; w.bones && i < w.count; ++i) {
        // Every region handed in is looked at, switched off or not, so the table may hold maps
        // that no written bone names.
        const SkinUserMap& m = w.bones[i].weightMap;
        if (!m.bytes) continue;
        // Maps are the same when their byte pointers are equal; the contents are not compared, so
        // two equal copies at different addresses are both written.
        if (std::none_of(maps.begin(), maps.end(), [&](const SkinUserMap& x) { return x.bytes == m.bytes; }))
          maps.push_back(m);
      }
  return maps;
}

// Gives the 1-based place in the list SectionWeightMaps built, so the second map is 2 and 0 stays
// free for a bone without one. It is valid only with the list whose order the records were written
// in.
std::uint32_t MapNumber(const std::vector<SkinUserMap>& maps, const SkinUserMap& m) {
  if (!m.bytes) return 0;
  for (std::size_t k = 0; k < maps.size(); ++k)
    if (maps[k].bytes == m.bytes) return static_cast<std::uint32_t>(k + 1);
  return 0;
}

}  // namespace

void WriteObjectSection(GeometryBuffer& b, const Atlas::Matrix4* matrix, std::uint32_t contextFlags,
                        const DeformPoint& origin, const std::vector<DeformStreamRegion>& regions) {
  b.BeginChunk(T::kObject);
  if (matrix) {
    Atlas::Matrix4 inverse = *matrix;
    inverse.Invert();
    b.BeginChunk(T::kObjectSettings);
    WriteObjectBody(b, *matrix, inverse);
    b.EndChunk();
  }
  // Collected before any region is written: the records go out ahead of the 'HEAD' section, and
  // the bones further down are numbered from this same list.
  const std::vector<SkinUserMap> maps = SectionWeightMaps(regions);
  if (!maps.empty()) {
    b.BeginChunk(T::kWeightTable);
    // One 4-byte zero slot per record that follows, so three maps give a 12-byte table. Without
    // maps neither table nor records are written.
    b.WriteZeros(4 * maps.size());
    b.EndChunk();
    for (const SkinUserMap& m : maps) {
      b.BeginChunk(T::kWeightMap);
      b.WriteBytes(m.bytes, m.length);
      b.EndChunk();
    }
  }
  b.BeginChunk(T::kHead);
  b.BeginChunk(T::kHeadSettings);
  WriteHeadBody(b, contextFlags, origin);
  b.EndChunk();
  for (const DeformStreamRegion& r : regions) {
    // A switched-off region leaves no trace in the stream, its deformers included, so positions in
    // the stream need not match positions in the input.
    if (r.region->flags & kRegionOff) continue;
    b.BeginChunk(T::kRegion);
    b.BeginChunk(T::kRegionSettings);
    WriteRegionBody(b, *r.region);
    b.EndChunk();
    // The index ties three lists together: deformers, work blocks and bones. It also counts the
    // switched-off deformers, which keeps the others matched with their own blocks.
    for (std::size_t i = 0; i < r.deformers.size(); ++i) {
      const DeformerSettings* d = r.deformers[i];
      if (d->flags & kDeformerOff) continue;
      b.BeginChunk(T::kDeformer);
      b.BeginChunk(T::kDeformerSettings);
      WriteDeformerBody(b, *d);
      b.EndChunk();
      // The lattice travels with the Bezier: the renderer never builds one.
      const std::uint8_t* work = i < r.work.size() ? r.work[i] : nullptr;
      if ((d->kind == kDeformBezier || d->kind == kDeformBezier2) && work) {
        b.BeginChunk(T::kWorking);
        WriteLatticeWork(b, d->kind, work);
        b.EndChunk();
      }
      // The bones travel as the program fetched them: the renderer fetches none.
      if (d->kind == kDeformBones && i < r.bones.size() && r.bones[i].bones && d->bones.boneCount > 0) {
        b.BeginChunk(T::kWorking);
        const BonesWork& w = r.bones[i];
        // Stops at the smaller of the fetched count and the count in the settings, so the loop
        // never reads past the fetched bones nor writes more than the settings announce.
        for (std::int32_t k = 0; k < std::min(w.count, d->bones.boneCount); ++k)
          {
          std::uint8_t bytes[kBoneSize];
          EncodeBoneRecord(w.bones[k], MapNumber(maps, w.bones[k].weightMap), bytes);
          b.WriteBytes(bytes, kBoneSize);
        }
        b.EndChunk();
      }
      // An empty chunk, just a tag and a size of 0. It comes after the settings and the work
      // block, so a walk in stream order has met both by then.
      b.BeginChunk(T::kApply);
      b.EndChunk();
      b.EndChunk();
    }
    b.BeginChunk(T::kRegionEnd);
    b.EndChunk();
    b.EndChunk();
  }
  b.BeginChunk(T::kHeadEnd);
  b.EndChunk();
  b.EndChunk();
  b.BeginChunk(T::kObjectEnd);
  b.EndChunk();
  b.EndChunk();
  b.PatchTotal();
}

namespace {

// The fixed order puts the entry count at 8, the list number at 12, the cursor at 16, the map
// reference at 20, the map number at 32 and the four matrices at 40, 168, 296 and 424, where
// ReadFastSkinBone looks for them.
void WriteFastSkinBone(GeometryBuffer& b, const DeformSkinSection::Fast& f, std::uint32_t entries) {
  b.WriteZeros(8);  // the list reference, filled by the walk
  b.Write32(entries);
  b.Write32(static_cast<std::uint32_t>(f.list));
  b.Write32(0);     // cursor
  b.WriteZeros(8);  // the map reference
  b.Write32(0);
  b.Write32(static_cast<std::uint32_t>(f.map));
  b.Write32(0);
  b.WriteMatrix(f.bone.meshMatrix);
  b.WriteMatrix(f.bone.meshNormalMatrix);
  b.WriteMatrix(f.bone.boneMatrix);
  b.WriteMatrix(f.bone.boneNormalMatrix);
}

void WriteSlowSkinBone(GeometryBuffer& b, const DeformSkinSection::Slow& s) {
  const SlowSkinBone& bone = s.bone;
  b.WriteZeros(8);  // the map reference
  b.Write32(0);
  b.Write32(static_cast<std::uint32_t>(s.map));
  b.Write32(0);
  b.WriteDouble(bone.length);
  b.WriteDouble(bone.strength);
  b.WriteDouble(bone.threshold);
  b.WriteZeros(8);  // weight
  // The takes-part bit is cleared on the way out, so its state in the given bone never reaches the
  // stream.
  b.Write32(static_cast<std::uint32_t>(bone.boneFlags & ~kSlowBoneTakesPart));
  b.Write32(0);
  b.Write32(static_cast<std::uint32_t>(bone.falloffType));
  b.Write32(static_cast<std::uint32_t>(bone.distancePower));
  b.Write32(0);  // next
  b.Write32(static_cast<std::uint32_t>(bone.maxInfluences));
  b.WriteDouble(bone.falloffRange);
  b.WriteZeros(8);  // distanceSquared
  b.WriteDouble(bone.innerLimit);
  b.WriteDouble(bone.outerLimit);
  b.WriteMatrix(bone.meshMatrix);
  b.WriteMatrix(bone.meshNormalMatrix);
  b.WriteMatrix(bone.strengthMatrix);
  // Holds the place of a matrix at 492 to 619 that ReadSlowSkinBone passes over; dropping it would
  // shift the two bone matrices from 620 and 748.
  b.WriteMatrix(Atlas::Matrix4{});
  b.WriteMatrix(bone.boneMatrix);
  b.WriteMatrix(bone.boneNormalMatrix);
}

// A table of one zero slot per entry record that follows it.
void WriteTable(GeometryBuffer& b, std::uint32_t tag, std::size_t entries) {
  b.BeginChunk(tag);
  b.WriteZeros(4 * entries);
  b.EndChunk();
}

}  // namespace

void WriteSkinSection(GeometryBuffer& b, const DeformSkinSection& skin) {
  const bool fast = skin.kind == kSkinFast;
  b.BeginChunk(T::kSkin);
  if (fast) {
    WriteTable(b, T::kBoneListTable, skin.lists.size());
    for (const auto& list : skin.lists) {
      b.BeginChunk(T::kBoneList);
      for (const SkinWeightEntry& e : list) {
        b.Write32(static_cast<std::uint32_t>(e.vertex));
        // Padding that brings the weight to offset 8 and the entry to 16 bytes, the layout
        // FastSkinEntry steps through.
        b.Write32(0);
        b.WriteDouble(e.weight);
      }
      b.EndChunk();
    }
  }
  WriteTable(b, T::kSkinMapTable, skin.maps.size());
  for (const auto& map : skin.maps) {
    b.BeginChunk(T::kSkinMap);
    b.WriteBytes(map.data(), map.size());
    b.EndChunk();
  }
  // A kind that is neither fast nor slow counts 0 bones, so the type record still carries the kind
  // while the bone chunk stays empty and neither loop below runs.
  const std::size_t count = fast ? skin.fast.size() : skin.kind == kSkinSlow ? skin.slow.size() : 0;
  b.BeginChunk(T::kSkinType);
  b.Write32(static_cast<std::uint32_t>(count));
  b.Write32(static_cast<std::uint32_t>(skin.kind));
  b.EndChunk();
  b.BeginChunk(T::kSkinBones);
  for (std::size_t i = 0; fast && i < count; ++i) {
    const auto& f = skin.fast[i];
    // List numbers are 1-based: with two lists, 1 and 2 give their lengths, while 0 or 3 gives an
    // entry count of 0. The test also guards the f.list - 1 index; the number itself is written as
    // given.
    const bool listed = f.list >= 1 && static_cast<std::size_t>(f.list) <= skin.lists.size();
    WriteFastSkinBone(b, f, listed ? static_cast<std::uint32_t>(skin.lists[f.list - 1].size()) : 0);
  }
  for (std::size_t i = 0; !fast && i < count; ++i) WriteSlowSkinBone(b, skin.slow[i]);
  b.EndChunk();
  b.BeginChunk(T::kSkinApply);
  b.EndChunk();
  b.EndChunk();
  b.PatchTotal();
}

namespace {

// Native reads of a converted body.
double D(const std::uint8_t* p, std::size_t at) { return std::bit_cast<double>(Atlas::LoadLE64(p + at)); }
std::int32_t I32(const std::uint8_t* p, std::size_t at) { return static_cast<std::int32_t>(Atlas::LoadLE32(p + at)); }
DeformPoint V(const std::uint8_t* p, std::size_t at) { return {D(p, at), D(p, at + 8), D(p, at + 16)}; }
void M(const std::uint8_t* p, std::size_t at, Atlas::Matrix4* m) {
  for (int i = 0; i < 16; ++i) m->m[i / 4][i % 4] = D(p, at + 8 * std::size_t(i));
}

}  // namespace

// Fills the common fields and the parameters of the one kind found; the parameter sets of the
// other kinds keep whatever the caller's object held. The work reference is not read here.
void ReadDeformerBody(const std::uint8_t* p, DeformerSettings* d) {
  d->id = I32(p, 0);
  d->nameId = I32(p, 4);
  d->kind = static_cast<std::int16_t>(Atlas::LoadLE16(p + kDeformTypeAt));
  d->amount = D(p, 16);
  d->axis = static_cast<std::int8_t>(p[24]);
  for (int k = 0; k < 3; ++k) d->deformed[k] = p[25 + k];
  d->flags = Atlas::LoadLE32(p + 28);
  // Only the kinds with a step read their parameters here.
  switch (d->kind) {
    case kDeformTaper:
      d->taper.smooth = p[32];
      d->taper.sine = p[33];
      break;
    case kDeformBend: d->centred = p[32]; break;
    case kDeformBulge: d->squared = p[32]; break;
    case kDeformLinearWave:
      d->linearWave.waves = D(p, 32);
      d->linearWave.phase = D(p, 40);
      d->linearWave.squared = static_cast<std::int16_t>(Atlas::LoadLE16(p + 48));
      break;
    case kDeformCircularWave: d->circularWaves = static_cast<std::int16_t>(Atlas::LoadLE16(p + 32)); break;
    case kDeformCircularWave2: {
      CircularWave2Parameters& w = d->circularWave2;
      w.waves = Atlas::LoadLE32(p + 32);
      // The 4-byte wave count at 32 leaves the five doubles at 36, 44, 52, 60 and 68, with no gap
      // to align them.
      w.height = D(p, 36), w.wavelength = D(p, 44), w.gap = D(p, 52), w.radius1 = D(p, 60), w.radius2 = D(p, 68);
      break;
    }
    case kDeformRunWave: {
      RunWaveParameters& w = d->runWave;
      w.scale = D(p, 32);
      w.octaves = Atlas::LoadLE32(p + 40);
      w.exponent = D(p, 44);
      w.offset = V(p, 52);
      w.size = V(p, 76);
      break;
    }
    case kDeformBezier:
      for (std::size_t i = 0; i < 6; ++i) d->bezier.controls[i] = V(p, 32 + 24 * i);
      d->bezier.value = D(p, 176);
      d->bezier.followAnchor = p[184];
      break;
    case kDeformBezier2:
      for (std::size_t i = 0; i < 20; ++i) d->bezier2.controls[i] = V(p, 32 + 24 * i);
      d->bezier2.values[0] = D(p, 512);
      d->bezier2.values[1] = D(p, 520);
      d->bezier2.latticeFlags = p[528];
      d->bezier2.segments = p[529];
      break;
    case kDeformBones:
      M(p, 32, &d->bones.intoBones);
      M(p, 160, &d->bones.outOfBones);
      d->bones.boneCount = I32(p, 288);
      d->bones.refetchFlags = I32(p, 292);
      d->bones.blendMode = I32(p, 296);
      d->bones.blendPower = I32(p, 300);
      break;
    case kDeformStretch:
      d->stretch.boxMinimum = V(p, 32);
      d->stretch.boxMaximum = V(p, 56);
      M(p, 80, &d->stretch.capturedMatrix);
      M(p, 208, &d->stretch.capturedInverse);
      d->stretch.fade = D(p, 336);
      d->stretch.captured = p[344];
      break;
    default: break;
  }
}

void ReadRegionBox(const std::uint8_t* p, DeformRegionBox* r) {
  r->minimum = V(p, 88);
  r->maximum = V(p, 112);
  M(p, 136, &r->toObject);
  M(p, 264, &r->fromObject);
}

void ReadObjectBody(const std::uint8_t* p, Atlas::Matrix4* matrix, Atlas::Matrix4* inverse) {
  M(p, 0, matrix);
  M(p, 128, inverse);
}

StreamDiff GeometryBufferDiff(const std::vector<std::uint8_t>& previous, const std::vector<std::uint8_t>& current,
                              std::vector<std::uint8_t>* record) {
  record->clear();
  // The length test comes first, so an empty or very short stream counts as not converted instead
  // of being read past its end.
  auto converted = [](const std::vector<std::uint8_t>& s) { return s.size() > kDeformConvertedAt && s[kDeformConvertedAt]; };
  // Tested ahead of the empty case: a converted new stream is reported even when there is no old
  // one.
  if (converted(previous) || converted(current)) return StreamDiff::kConverted;
  if (previous.empty()) return StreamDiff::kSame;
  if (previous.size() != current.size()) return StreamDiff::kLengthsDiffer;
  for (std::size_t i = 0; i < previous.size();) {
    if (previous[i] == current[i]) {
      ++i;
      continue;
    }
    // A run ends at the first equal byte, so two changes with a single unchanged byte between them
    // become two records. Offsets serve for both streams because their lengths were found equal.
    std::size_t end = i;
    while (end < previous.size() && previous[end] != current[end]) ++end;
    const std::size_t n = end - i;
    std::uint8_t head[8];
    Atlas::StoreBE32(head, static_cast<std::uint32_t>(i));
    Atlas::StoreBE32(head + 4, static_cast<std::uint32_t>(n));
    record->insert(record->end(), head, head + 8);
    record->insert(record->end(), current.begin() + std::ptrdiff_t(i), current.begin() + std::ptrdiff_t(end));
    // Adds between 1 and 8 zeros, never none: 5 changed bytes get 8 + 0 - 5 = 3, and 8 changed
    // bytes get 8 + 8 - 8 = 8. A reader has to step by the padded length, not by the length in the
    // head.
    record->insert(record->end(), 8 + 8 * (n / 8) - n, 0);
    i = end;
  }
  return record->empty() ? StreamDiff::kSame : StreamDiff::kDifferent;
}

namespace {

SkinUserMap UserMapAt(std::uint8_t* block, std::uint32_t size, std::uint32_t slot) {
  // Starts at 0 because DeformBodyReference leaves the length alone when it answers null.
  std::uint32_t length = 0;
  const std::uint8_t* map = DeformBodyReference(block, size, slot, &length);
  return {map, map ? length : 0};
}

}  // namespace

const std::uint8_t* DeformBodyReference(std::uint8_t* block, std::uint32_t size, std::uint32_t slot,
                                        std::uint32_t* length) {
  // The slot holds a 64-bit offset from the start of the block, in native order. The slot itself
  // is not checked here: the caller must pass one whose 8 bytes lie inside the block.
  std::uint64_t at;
  std::memcpy(&at, block + slot, 8);
  // The lower bound leaves room for the stream header and one record header before the body, which
  // also turns an unfilled slot of 0 into null. It has to pass before the body's length is looked
  // up.
  if (at < kDeformHeaderSize + kDeformRecordHeaderSize || at > size) return nullptr;
  const std::uint32_t n = DeformBodyLength(block, static_cast<std::uint32_t>(at));
  // Subtracting is sound because the offset was found to be at most size, whereas adding could
  // wrap. With size 1000 and a body at 900, a length of 100 passes and 101 gives null.
  if (n > size - at) return nullptr;
  *length = n;
  return block + at;
}

// The offset `bone` must leave a whole record inside the block; only the map reference is checked
// against size.
void ReadFastSkinBone(std::uint8_t* block, std::uint32_t size, std::uint32_t bone, FastSkinBone* out) {
  const std::uint8_t* p = block + bone;
  out->weightList = nullptr;  // entries are read in place
  out->entryCount = I32(p, kFastEntryCountAt);
  out->cursor = I32(p, 16);
  out->userMap = UserMapAt(block, size, bone + kFastUserMapAt);
  M(p, 40, &out->meshMatrix);
  M(p, 168, &out->meshNormalMatrix);
  M(p, 296, &out->boneMatrix);
  M(p, 424, &out->boneNormalMatrix);
}

// Skips the fields the writer leaves 0 (44, 56, 68 and 84), so those members of the caller's
// object keep their values.
void ReadSlowSkinBone(std::uint8_t* block, std::uint32_t size, std::uint32_t bone, SlowSkinBone* out) {
  const std::uint8_t* p = block + bone;
  out->userMap = UserMapAt(block, size, bone + kSlowUserMapAt);
  out->length = D(p, 20);
  out->strength = D(p, 28);
  out->threshold = D(p, 36);
  out->boneFlags = I32(p, 52);
  out->falloffType = I32(p, 60);
  out->distancePower = I32(p, 64);
  out->maxInfluences = I32(p, 72);
  out->falloffRange = D(p, 76);
  out->innerLimit = D(p, 92);
  out->outerLimit = D(p, 100);
  M(p, 108, &out->meshMatrix);
  M(p, 236, &out->meshNormalMatrix);
  M(p, 364, &out->strengthMatrix);
  M(p, 620, &out->boneMatrix);
  M(p, 748, &out->boneNormalMatrix);
}

// Offsets are those ReadBoneRecord decodes, but the map differs: a number is stored here, while
// the reader follows a separate reference slot that is still 0 at this point.
void EncodeBoneRecord(const BoneRecord& bone, std::uint32_t map, std::uint8_t out[kBoneSize]) {
  std::memset(out, 0, kBoneSize);  // run-time fields, references and unused words
  auto d = [&](std::size_t at, double v) { Atlas::StoreBEDouble(out + at, v); };
  auto m = [&](std::size_t at, const Atlas::Matrix4& x) {
    for (int i = 0; i < 16; ++i) d(at + 8 * std::size_t(i), x.m[i / 4][i % 4]);
  };
  d(40, bone.falloffRange);
  m(48, bone.restMatrix);
  m(176, bone.poseMatrix);
  Atlas::StoreBE32(out + 304, static_cast<std::uint32_t>(bone.boneFlags));
  Atlas::StoreBE32(out + 308, static_cast<std::uint32_t>(bone.falloffType));
  d(312, bone.length);
  d(320, bone.strength);
  d(328, bone.innerRadius);
  d(336, bone.outerRadius);
  d(344, bone.inflate);
  Atlas::StoreBE32(out + kBoneWeightMapIndexAt, map);
}

// Meant for a converted record whose reference has been filled; before that the slot is 0 and the
// bone comes out without a weight map.
void ReadBoneRecord(std::uint8_t* block, std::uint32_t size, std::uint32_t bone, BoneRecord* out) {
  const std::uint8_t* p = block + bone;
  out->falloffRange = D(p, 40);
  M(p, 48, &out->restMatrix);
  M(p, 176, &out->poseMatrix);
  out->boneFlags = I32(p, 304);
  out->falloffType = I32(p, 308);
  out->length = D(p, 312);
  out->strength = D(p, 320);
  out->innerRadius = D(p, 328);
  out->outerRadius = D(p, 336);
  out->inflate = D(p, 344);
  out->weightMap = UserMapAt(block, size, bone + kBoneWeightMapAt);
}

// Does no range check: i must be from 0 up to, but not including, the bone's entry count. Entry 3
// lies 48 bytes into the list, its vertex at 48 and its weight at 56.
SkinWeightEntry FastSkinEntry(const std::uint8_t* list, std::int32_t i) {
  const std::uint8_t* e = list + std::size_t(i) * kWeightEntrySize;
  return {I32(e, 0), D(e, 8)};
}
