/*
 * Writes link and joint records as FORMs of tagged sub-chunks and reads them back. Both readers
 * share ReadBody, which walks the sub-chunks, checks each one's extent and hands it to a callback
 * that must consume exactly its size. They fill a local, initialised record and copy it out only
 * after the whole body has passed, so an exception leaves the caller's record as it was.
 * Sub-chunks that are absent keep their initial values, and a repeated one overwrites the earlier.
 */
#include "animator/scene/link_chunks.h"

#include <cstdint>

#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"

using namespace Atlas;

namespace {

constexpr FourCC kLinkForm = MakeFourCC("hlnk");
constexpr FourCC kJointForm = MakeFourCC("hcns");

void WriteDoubles(Strm_Stream& s, FourCC id, const double* values, int count) {
  ChunkScope chunk(s, id);
  for (int i = 0; i < count; ++i) Strm_WriteDouble(s, values[i]);
  chunk.Complete();
}

// The next `count` doubles of a sub-chunk of `size` bytes; the rest of the
// body is skipped.  A body too short for them breaks the chunk's layout.
void ReadDoubles(Strm_Stream& s, uint32_t size, double* values, int count) {
  // Three doubles need 24 bytes, so a 30-byte body is read and its last 6 bytes skipped. The size
  // test must come before the subtraction, which is unsigned and would wrap for a short body.
  const uint32_t needed = uint32_t(count) * 8;
  if (size < needed) throw Strm_FormatErrorX();
  for (int i = 0; i < count; ++i) values[i] = Strm_ReadDouble(s);
  StreamSkip(s, int32_t(size - needed));
}

// For bodies whose first `used` bytes have already been read. Callers check the size before that
// read too, since by now a short body would already have been overrun.
void SkipRest(Strm_Stream& s, uint32_t size, uint32_t used) {
  if (size < used) throw Strm_FormatErrorX();
  StreamSkip(s, int32_t(size - used));
}

// Walks the sub-chunks of the body of a FORM of the type; a sub-chunk running
// past the body leaves the stream out of step with the chunks around it.
template <class OnChunk>
void ReadBody(Strm_Stream& s, uint32_t bodySize, FourCC formType, OnChunk onChunk) {
  // The stream must stand at the first byte that bodySize counts. The sum is made in 64 bits so
  // that a large size cannot wrap round and place the end too early.
  const uint64_t end = uint64_t(s.GetPosition()) + bodySize;
  ChunkReader reader(s, bodySize, kChunkForm, formType);
  while (reader.Next()) {
    // Checked before the callback reads anything. The INT32_MAX limit is there because the
    // callbacks pass sizes to StreamSkip as int32_t, where a larger value would turn negative.
    if (uint64_t(s.GetPosition()) + reader.Size() > end || reader.Size() > uint32_t(INT32_MAX))
      throw Strm_FormatErrorX();
    onChunk(reader.Id(), reader.Size());
  }
  // Stopping short of the end is an error as well as passing it: the caller's next read has to
  // start exactly behind this body.
  if (s.GetPosition() != end) throw Strm_FormatErrorX();
}

}  // namespace

void LinkWriteLinkChunk(Strm_Stream& s, const HierarchyLink& link) {
  FormScope form(s, kLinkForm);
  WriteDoubles(s, MakeFourCC("loff"), link.loff, 3);
  WriteDoubles(s, MakeFourCC("poff"), link.poff, 3);
  WriteDoubles(s, MakeFourCC("lrot"), link.lrot, 3);
  WriteDoubles(s, MakeFourCC("prot"), link.prot, 3);
  double rotation[9];
  // Row r, column c goes to index 3r + c, so m[1][2] is the sixth value. The reader below uses the
  // same formula, and the two must change together.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rotation[3 * r + c] = link.restMatrix.m[r][c];
  WriteDoubles(s, MakeFourCC("prer"), rotation, 9);
  WriteDoubles(s, MakeFourCC("pres"), link.pres, 3);
  form.Complete();
}

std::optional<int16_t> LinkReadLinkChunk(Strm_Stream& s, uint32_t bodySize, HierarchyLink* link) {
  HierarchyLink read;
  HierarchyLinkInit(&read);
  std::optional<int16_t> type;
  ReadBody(s, bodySize, kLinkForm, [&](FourCC id, uint32_t size) {
    switch (id) {
      case MakeFourCC("loff"): ReadDoubles(s, size, read.loff, 3); break;
      case MakeFourCC("poff"): ReadDoubles(s, size, read.poff, 3); break;
      case MakeFourCC("lrot"): ReadDoubles(s, size, read.lrot, 3); break;
      case MakeFourCC("prot"): ReadDoubles(s, size, read.prot, 3); break;
      case MakeFourCC("pres"): ReadDoubles(s, size, read.pres, 3); break;
      case MakeFourCC("prer"): {
        double rotation[9];
        ReadDoubles(s, size, rotation, 9);
        // Only the upper left 3x3 cells are replaced; the rest of the matrix stays as
        // HierarchyLinkInit left it.
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) read.restMatrix.m[r][c] = rotation[3 * r + c];
        break;
      }
      // LinkWriteLinkChunk never writes this sub-chunk. The result stays empty without it, which
      // lets the caller tell a missing type from a stored 0.
      case MakeFourCC("type"):
        if (size < 2) throw Strm_FormatErrorX();
        type = int16_t(Strm_Read16(s));
        SkipRest(s, size, 2);
        break;
      default:
        StreamSkip(s, int32_t(size));
        break;
    }
  });
  if (link) *link = read;
  return type;
}

void LinkWriteConstraintChunk(Strm_Stream& s, const JointConstraint& joint) {
  FormScope form(s, kJointForm);
  {
    ChunkScope chunk(s, MakeFourCC("type"));
    // The cast keeps the bit pattern, and the reader casts back to int32_t, so a negative type
    // survives the round trip.
    Strm_Write32(s, uint32_t(joint.jointType));
    chunk.Complete();
  }
  {
    ChunkScope chunk(s, MakeFourCC("flg0"));
    Strm_Write32(s, joint.jointFlags);
    chunk.Complete();
  }
  WriteDoubles(s, MakeFourCC("rmin"), joint.rmin, 3);
  WriteDoubles(s, MakeFourCC("rmax"), joint.rmax, 3);
  WriteDoubles(s, MakeFourCC("rcnt"), joint.rcnt, 3);
  WriteDoubles(s, MakeFourCC("stif"), joint.stif, 3);
  WriteDoubles(s, MakeFourCC("vscs"), joint.vscs, 3);
  WriteDoubles(s, MakeFourCC("pmin"), joint.pmin, 3);
  WriteDoubles(s, MakeFourCC("pmax"), joint.pmax, 3);
  WriteDoubles(s, MakeFourCC("grvt"), joint.grvt, 3);
  form.Complete();
}

// The jointType argument stands unless the body has its own 'type', which then replaces that field
// alone; the initialisation is not run again for the new type.
void LinkReadConstraintChunk(Strm_Stream& s, uint32_t bodySize, int32_t jointType, JointConstraint* joint) {
  JointConstraint read;
  JointConstraintInit(&read, jointType);
  ReadBody(s, bodySize, kJointForm, [&](FourCC id, uint32_t size) {
    switch (id) {
      case MakeFourCC("type"):
        if (size < 4) throw Strm_FormatErrorX();
        read.jointType = int32_t(Strm_Read32(s));
        SkipRest(s, size, 4);
        break;
      case MakeFourCC("flg0"):
        if (size < 4) throw Strm_FormatErrorX();
        read.jointFlags = Strm_Read32(s);
        SkipRest(s, size, 4);
        break;
      case MakeFourCC("rmin"): ReadDoubles(s, size, read.rmin, 3); break;
      case MakeFourCC("rmax"): ReadDoubles(s, size, read.rmax, 3); break;
      case MakeFourCC("rcnt"): ReadDoubles(s, size, read.rcnt, 3); break;
      case MakeFourCC("stif"): ReadDoubles(s, size, read.stif, 3); break;
      case MakeFourCC("vscs"): ReadDoubles(s, size, read.vscs, 3); break;
      case MakeFourCC("pmin"): ReadDoubles(s, size, read.pmin, 3); break;
      case MakeFourCC("pmax"): ReadDoubles(s, size, read.pmax, 3); break;
      case MakeFourCC("grvt"): ReadDoubles(s, size, read.grvt, 3); break;
      default: StreamSkip(s, int32_t(size)); break;
    }
  });
  if (joint) *joint = read;
}
