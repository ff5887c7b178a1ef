/*
 * Saves the scene's model files as a list of FORMs and restores them from it.
 * ModelFileChunks_Register hands the list writer and reader to the project forms; from there
 * control goes through the element list helpers to one call of WriteModelFile or ReadModelFile per
 * element. The numbers must be assigned before the first FORM is written, because WriteModelFile
 * stores the number it finds in the element.
 */
#include "animator/files/morph_chunks.h"
#include "animator/files/model_file_chunks.h"

#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/locator_forms.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_writer.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/model_file_element.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_locator.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

// Place of the bit in the element's flags; the file holds it as plain 0 or 1. Flags of 6 are
// written as 1, and reading that 1 sets only this bit and keeps the others.
constexpr std::uint32_t kNodePflgBit = 1u << 1;

void WriteU32(Strm_Stream& s, FourCC id, std::uint32_t v) {
  ChunkWriteHeader(s, id, 4);
  Atlas::Strm_Write32(s, v);
}

}  // namespace

void NumberModelFiles() {
  for (Element* m = Element_FirstOfKind(kKindModelFile); m; m = Element_NextOfKind(m))
    static_cast<ModelFileElement*>(m)->list = ModelFileNumber(m);
}

void WriteModelFile(Strm_Stream& s, Element* e) {
  auto* m = static_cast<ModelFileElement*>(e);
  FormScope form(s, MakeFourCC("fobj"));
  WriteU32(s, MakeFourCC("bflg"), CommonFlagWord(m));
  WriteU32(s, MakeFourCC("pflg"), (m->flags & kNodePflgBit) ? 1u : 0u);
  WriteNameChunks(s, m);
  Atlas::FS_Locator file;
  ModelFile_GetFileSpec(m, &file);
  // Comes after the name chunks, so on reading the file's leaf name is set later than anything
  // taken from those.
  WriteLocatorForm(s, MakeFourCC("file"), file);
  WriteU32(s, MakeFourCC("list"), std::uint32_t(m->list));
  WriteChannelList(s, m);
  WriteElementMorphList(s, m);
  form.Complete();
}

void WriteModelFileList(Strm_Stream& s) {
  NumberModelFiles();
  WriteElementList(s, kKindModelFile, MakeFourCC("fobl"), nullptr, WriteModelFile);
}

void ReadModelFile(Strm_Stream& s, Element* e, std::uint32_t size, std::int16_t version) {
  auto* m = static_cast<ModelFileElement*>(e);
  ModelFile_SetFileSpec(m, nullptr);
  // Lives outside the walk so that all common chunks of this element share one state.
  CommonChunkState common;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("file"))) {
      Atlas::FS_Locator file;
      ReadLocatorForm(b, c.size, file);
      ModelFile_SetFileSpec(m, &file);
      // The element is named after its file.
      FWDynamicString leaf;
      file.GetLeaf(leaf);
      // An empty leaf leaves the name as it is.
      if (leaf.Length()) Element_SetName(m, leaf);
      return;
    }
    switch (c.id) {
      case MakeFourCC("pflg"):
        m->flags = (Atlas::Strm_Read32(b) & 1u) ? m->flags | kNodePflgBit : m->flags & ~kNodePflgBit;
        return;
      // The saved number is kept as read, since elements made from the model file refer to it by
      // that number; the next save renumbers.
      case MakeFourCC("list"): m->list = std::int32_t(Atlas::Strm_Read32(b)); return;
      default: ReadCommonChunk(c, b, m, version, common); return;
    }
  });
}

void ReadModelFileList(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  ReadElementList(s, size, kKindModelFile, MakeFourCC("fobj"),
                  [&](Strm_Stream& b, std::uint32_t bodySize, Element* e) { ReadModelFile(b, e, bodySize, version); });
}

void ModelFileChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("fobl"), [](Strm_Stream& s) { WriteModelFileList(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ReadModelFileList(s, size, context.version);
      });
}
