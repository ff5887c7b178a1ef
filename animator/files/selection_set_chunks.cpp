#include "animator/files/selection_set_chunks.h"

#include <memory>

#include "animator/files/chunk_body.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/fw_string.h"
#include "base/env_exception.h"
#include "base/user_hooks.h"

using Atlas::MakeFourCC;

namespace {

constexpr std::uint32_t kNameField = 256;
constexpr std::uint32_t kNameMax = 255;
// An entry's 'data' chunk: its header and three words.
constexpr std::uint32_t kEntryChunkBytes = 8 + 12;

void WriteWord(Atlas::Strm_Stream& s, Atlas::FourCC id, std::uint32_t value) {
  ChunkWriteHeader(s, id, 4);
  Atlas::Strm_Write32(s, value);
}

struct FreeSet {
  void operator()(SelectionSet* set) const { SelectionSet_Free(set); }
};

}  // namespace

void WriteSelectionSet(Atlas::Strm_Stream& s, const SelectionSet& set) {
  FormScope form(s, MakeFourCC("slst"));
  FWDynamicString name;
  NamedEntry_GetName(&set, name);
  ChunkWriteHeader(s, MakeFourCC("name"), kNameField);
  Atlas::Strm_WritePString(s, name, kNameField);
  WriteWord(s, MakeFourCC("flag"), set.flags);
  WriteWord(s, MakeFourCC("sort"), std::uint32_t(set.sortRule));
  WriteWord(s, MakeFourCC("datt"), std::uint32_t(set.entries.size()));
  for (const SelectionSetEntry& entry : set.entries) {
    ChunkWriteHeader(s, MakeFourCC("data"), 12);
    Atlas::Strm_Write32(s, std::uint32_t(entry.flags));
    // A member deleted since it was added is kind 0, index 0.
    const bool live = entry.element != nullptr;
    Atlas::Strm_Write32(s, live ? std::uint32_t(std::int32_t(std::int16_t(entry.kind))) : 0u);
    Atlas::Strm_Write32(s, live ? std::uint32_t(Element_IndexInKind(entry.element)) : 0u);
  }
  form.Complete();
}

void WriteSelectionSetList(Atlas::Strm_Stream& s) {
  if (!SelectionSet_ListHead()) return;
  FormScope form(s, MakeFourCC("slsl"));
  for (SelectionSet* set = SelectionSet_ListHead(); set; set = static_cast<SelectionSet*>(set->next)) {
    std::uint8_t cancelled = 0;
    User_PollCancelKey(cancelled);
    if (cancelled) throw User_KeyCancelX();
    WriteSelectionSet(s, *set);
  }
  form.Complete();
}

void ReadSelectionSet(Atlas::Strm_Stream& s, SelectionSet& set, std::uint32_t size) {
  WalkChunks(s, size, [&](const ProjectChunk& chunk, Atlas::Strm_Stream& b) {
    if (chunk.IsForm()) return;
    if (chunk.id == MakeFourCC("name")) {
      FWDynamicString name;
      Atlas::Strm_ReadPString(b, name, kNameMax + 1, kNameField);
      SelectionSet_SetName(&set, name);
    } else if (chunk.id == MakeFourCC("unom")) {
      FWDynamicString name;
      if (Atlas::Strm_ReadWideString(b, name, kNameMax)) SelectionSet_SetName(&set, name);
    } else if (chunk.id == MakeFourCC("flag")) {
      set.flags = Atlas::Strm_Read32(b);
    } else if (chunk.id == MakeFourCC("sort")) {
      set.sortRule = std::int32_t(Atlas::Strm_Read32(b));
    } else if (chunk.id == MakeFourCC("datt")) {
      // The count comes from the file: room is made only for entries the
      // rest of the set's body can hold.
      const std::uint32_t count = Atlas::Strm_Read32(b);
      const std::uint32_t left = s.GetSize() - s.GetPosition();
      if (count > left / kEntryChunkBytes) throw Atlas::Strm_FormatErrorX();
      SelectionSet_Reserve(&set, std::int32_t(count));
    } else if (chunk.id == MakeFourCC("data")) {
      const std::int32_t flags = std::int32_t(Atlas::Strm_Read32(b));
      const std::int32_t kind = std::int32_t(Atlas::Strm_Read32(b));
      const std::int32_t index = std::int32_t(Atlas::Strm_Read32(b));
      SelectionSet_AppendEntry(&set, StoredNumber<Element>(index), kind, flags);
    }
  });
}

void ReadSelectionSetList(Atlas::Strm_Stream& s, std::uint32_t size) {
  WalkChunks(s, size, [](const ProjectChunk& chunk, Atlas::Strm_Stream& b) {
    if (!chunk.IsForm(MakeFourCC("slst"))) return;
    std::unique_ptr<SelectionSet, FreeSet> set(SelectionSet_Create(nullptr));
    ReadSelectionSet(b, *set, chunk.size);
    SelectionSet_AddToList(nullptr, set.release());
  });
}

void SelectionSetChunks_Register() {
  ProjectForms_Register(MakeFourCC("slsl"), WriteSelectionSetList,
                        [](Atlas::Strm_Stream& s, std::uint32_t size, const ProjectReadContext&) {
                          ReadSelectionSetList(s, size);
                        });
}
