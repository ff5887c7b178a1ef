/*
 * Writes and reads the three numbers of a picture descriptor and looks up the node that its
 * 1-based index names.
 */
#include "animator/files/picture_descriptor_chunks.h"

#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "base/files/chunk_io.h"
#include "base/object_list.h"

using Atlas::MakeFourCC;

void WritePictureDescriptor(Atlas::Strm_Stream& s, const PictureDescriptor& d) {
  FormScope form(s, MakeFourCC("picd"));
  WriteChunkU32(s, MakeFourCC("mode"), std::uint32_t(d.mode));
  // Only the low 16 bits of the kind survive, sign-extended: -3 is stored as 0xFFFFFFFD.
  WriteChunkU32(s, MakeFourCC("type"), std::uint32_t(std::int32_t(std::int16_t(d.kind))));
  WriteChunkU32(s, MakeFourCC("indx"), std::uint32_t(d.index));
  form.Complete();
}

void ReadPictureDescriptor(Atlas::Strm_Stream& s, std::uint32_t size, PictureDescriptor* into) {
  if (!into) return;
  // Filled apart from the caller's record, which stays untouched if a chunk throws. A value whose
  // chunk is absent comes out as 0, not as the caller's old value.
  PictureDescriptor read;
  WalkChunks(s, size, [&](const ProjectChunk& c, Atlas::Strm_Stream& b) {
    switch (c.id) {
      case MakeFourCC("mode"): read.mode = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("type"): read.kind = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("indx"): read.index = std::int32_t(Atlas::Strm_Read32(b)); return;
      default: return;
    }
  });
  *into = read;
}

Atlas::ObjectNode* PictureDescriptorNode(Atlas::ObjectNode* list, std::int32_t index) {
  return index >= 1 ? Atlas::ObjectNodeAt(list, index) : nullptr;
}
