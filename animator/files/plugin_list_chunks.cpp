/*
 * Saves the live plug-in instances with a project and rebuilds them on reading, through the
 * handlers that PlugInListChunks_Register installs. Each instance read joins the live list and is
 * also noted in a separate list of those just read. Its owner is at that point only a kind and a
 * number. PlugInList_TakeRead later hands out the noted instances so that they can be bound.
 */
#include "animator/files/plugin_list_chunks.h"

#include <cstring>

#include "animator/files/chunk_body.h"
#include "animator/files/locator_forms.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/counted_alloc.h"
#include "base/env_exception.h"
#include "base/user_hooks.h"

using Atlas::MakeFourCC;

namespace {

// The instance record keeps no level: every instance is written at the
// level a fresh one reads back with.
constexpr std::uint16_t kLevel = 32767;

void WriteWord(Atlas::Strm_Stream& s, Atlas::FourCC id, std::uint32_t value) {
  ChunkWriteHeader(s, id, 4);
  Atlas::Strm_Write32(s, value);
}

// Holds plain pointers and owns nothing: the instances belong to the live list and may be freed
// while they are still noted here.
std::vector<PlugInInstance*>& ReadInstances() {
  static std::vector<PlugInInstance*> read;
  return read;
}

// Pointer and size are cleared together, so an instance whose read fails afterwards does not still
// point at the freed block. Reading 'pgcd' begins with this, so a repeated chunk replaces the
// first block and does not leak it.
void FreeData(PlugInInstance& instance) {
  Atlas::FreeWithHeader(instance.data);
  instance.data = nullptr;
  instance.dataSize = 0;
}

}  // namespace

std::int32_t PlugInListCount() {
  std::int32_t n = 0;
  for (PlugInInstance* p = PlugInFirstInstance(); p; p = PlugInNextInstance(p)) ++n;
  return n;
}

void WritePlugInInstance(Atlas::Strm_Stream& s, const PlugInInstance& instance) {
  FormScope form(s, MakeFourCC("pgin"));
  WriteWord(s, MakeFourCC("pflg"), instance.stateFlags);
  ChunkWriteHeader(s, MakeFourCC("plvl"), 2);
  Atlas::Strm_Write16(s, kLevel);
  WriteWord(s, MakeFourCC("pgid"), std::uint32_t(instance.libraryIndex));
  WriteWord(s, MakeFourCC("pgtp"), instance.kind);
  WriteWord(s, MakeFourCC("pgcp"), instance.creator);
  // A missing block or a size of 0 or less is written as an empty chunk, which the reader takes as
  // no data.
  const std::uint32_t bytes = instance.data && instance.dataSize > 0 ? std::uint32_t(instance.dataSize) : 0;
  ChunkWriteHeader(s, MakeFourCC("pgcd"), bytes);
  if (bytes) s.Write(instance.data, bytes);
  WriteLocatorForm(s, MakeFourCC("file"), instance.location);
  ChunkWriteHeader(s, MakeFourCC("prnt"), 8);
  // The owner is looked into here, so an instance must be bound before it is written: straight
  // after reading, its element field holds a number and not an address. No owner is stored as 0
  // and 0.
  const bool owned = instance.element != nullptr;
  Atlas::Strm_Write32(s, owned ? std::uint32_t(std::int32_t(std::int16_t(instance.element->kind))) : 0u);
  Atlas::Strm_Write32(s, owned ? std::uint32_t(Element_IndexInKind(instance.element)) : 0u);
  form.Complete();
}

void WritePlugInList(Atlas::Strm_Stream& s) {
  if (!PlugInFirstInstance()) return;
  FormScope form(s, MakeFourCC("pinl"));
  for (PlugInInstance* p = PlugInFirstInstance(); p; p = PlugInNextInstance(p)) {
    std::uint8_t cancelled = 0;
    // Asked once per instance, so a long save can be stopped between two of them; the exception
    // leaves before the FORM is completed.
    User_PollCancelKey(cancelled);
    if (cancelled) throw User_KeyCancelX();
    WritePlugInInstance(s, *p);
  }
  form.Complete();
}

void ReadPlugInInstance(Atlas::Strm_Stream& s, PlugInInstance& instance, std::uint32_t size) {
  WalkChunks(s, size, [&](const ProjectChunk& chunk, Atlas::Strm_Stream& b) {
    if (chunk.IsForm()) {
      if (!chunk.IsForm(MakeFourCC("file"))) return;
      Atlas::FS_Locator location;
      ReadLocatorForm(b, chunk.size, location);
      instance.location = location;
      return;
    }
    switch (chunk.id) {
      case MakeFourCC("pflg"): instance.stateFlags = Atlas::Strm_Read32(b); return;
      // Read and dropped, since an instance record has no use for the level.
      case MakeFourCC("plvl"): Atlas::Strm_Read16(b); return;
      case MakeFourCC("pgid"): instance.libraryIndex = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("pgtp"): instance.kind = Atlas::Strm_Read32(b); return;
      case MakeFourCC("pgcp"): instance.creator = Atlas::Strm_Read32(b); return;
      case MakeFourCC("pgco"): Atlas::Strm_Read32(b); return;
      case MakeFourCC("pgcd"): {
        // The body is bounded to the chunk, which the walk has checked
        // against its container: the size is known to be there.  The
        // plug-in gets the block whole, so it may not pass what one of its
        // calls may hold.
        FreeData(instance);
        if (chunk.size == 0) return;
        // Judged by the kind known so far, before any memory is taken.
        if (std::int64_t(chunk.size) > PlugInMemoryLimit(instance.kind)) throw Atlas::Strm_FormatErrorX();
        // The block is kept in a local until it is filled, so the instance does not get to see a
        // partly read one.
        void* block = Atlas::AllocWithHeader(chunk.size);
        try {
          b.Read(block, chunk.size);
        } catch (...) {
          Atlas::FreeWithHeader(block);
          throw;
        }
        instance.data = block;
        instance.dataSize = std::int32_t(chunk.size);
        return;
      }
      case MakeFourCC("prnt"): {
        const std::int32_t kind = std::int32_t(Atlas::Strm_Read32(b));
        const std::int32_t index = std::int32_t(Atlas::Strm_Read32(b));
        instance.elementKind = std::int16_t(kind);
        // The 1-based index is kept in the pointer field itself. It must not be followed until the
        // binding step has put the real element there.
        instance.element = StoredNumber<Element>(index);
        return;
      }
      default: return;
    }
  });
  // The kind may come after the block, and lower its limit.
  if (std::int64_t(instance.dataSize) > PlugInMemoryLimit(instance.kind)) throw Atlas::Strm_FormatErrorX();
}

void ReadPlugInList(Atlas::Strm_Stream& s, std::uint32_t size) {
  WalkChunks(s, size, [](const ProjectChunk& chunk, Atlas::Strm_Stream& b) {
    if (!chunk.IsForm(MakeFourCC("pgin"))) return;
    // Starts with no kind, place or data; the chunks fill in what the file has.
    PlugInInstance* instance =
        PlugInInstanceNew(kPlugInKindNone, Atlas::FS_Locator(), 0, nullptr, nullptr, kPlugInKindNone, nullptr, 0);
    try {
      ReadPlugInInstance(b, *instance, chunk.size);
    } catch (...) {
      // Not yet bound to any element: nothing but the list could free it.
      PlugInInstanceFree(instance, false);
      throw;
    }
    // Reached only by a fully read instance, so a damaged one gets into neither list.
    ReadInstances().push_back(instance);
    PlugInListInsertAfter(nullptr, instance);
  });
}

// The swap empties the noted list, so each instance is handed out once and a second call returns
// nothing new.
std::vector<PlugInInstance*> PlugInList_TakeRead() {
  std::vector<PlugInInstance*> read;
  read.swap(ReadInstances());
  // Only those still live: a failed read may have freed the list since.
  std::erase_if(read, [](PlugInInstance* p) { return !PlugInIsLiveInstance(p); });
  return read;
}

// Instances freed since they were read still count here; only PlugInList_TakeRead sorts them out.
std::int32_t PlugInList_ReadCount() { return std::int32_t(ReadInstances().size()); }

void PlugInListChunks_Register() {
  ProjectForms_Register(MakeFourCC("pinl"), WritePlugInList,
                        [](Atlas::Strm_Stream& s, std::uint32_t size, const ProjectReadContext&) {
                          ReadPlugInList(s, size);
                        });
  ProjectForms_RegisterProgressCount(PlugInListCount);
}
