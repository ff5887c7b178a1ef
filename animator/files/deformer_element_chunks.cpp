// The element side of the deformer list chunks.
#include "animator/files/deformer_element_chunks.h"

#include "animator/deformers/deformer_list_services.h"
#include "animator/scene/deformers_services.h"
#include "animator/files/deformer_chunk_services.h"
#include "animator/files/deformer_list_chunks.h"
#include "animator/files/element_chunks.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "base/files/strm_memory_stream.h"

namespace {

DeformerListServices& Lists() { return DeformerLists::Require("deformer lists"); }

// The element takes the list (null: none), its old one freed.
void Replace(Element* element, DeformerContext* list) {
  // The comparison keeps a list alive when the element is given the one it already has.
  if (DeformerContext* old = Element_GetDeformerData(element); old && old != list) Lists().FreeList(old);
  Element_SetDeformerData(element, list);
  // Rebind gets only the element, so the new list has to be stored in it first.
  if (list) Lists().Rebind(element);
}

// Carries a list as its bare body in memory. WriteDeformerListRecord is used since it writes a
// list without regions too, where WriteDeformerListBody would give no bytes.
class UndoDeformerChunks : public DeformerChunkServices {
 public:
  std::vector<std::uint8_t> WriteDeformerChunks(const DeformerContext& data) override {
    Atlas::Strm_MemoryStream s;
    // The writer calls GetBones on the list before saving, hence the non-const pointer.
    WriteDeformerListRecord(s, const_cast<DeformerContext*>(&data));
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
  }
  DeformerContext* ReadDeformerChunks(const std::vector<std::uint8_t>& bytes) override {
    Atlas::Strm_MemoryStream s(const_cast<std::uint8_t*>(bytes.data()), std::uint32_t(bytes.size()));
    return ReadDeformerList(s, std::uint32_t(bytes.size()));
  }
  void FreeDeformerData(DeformerContext* data) override { Lists().FreeList(data); }
  void RefreshDeformation(Element* element) override {
    if (Element_GetDeformerData(element)) Lists().Rebind(element);
    // Runs for an element without a list too, so one that just lost its deformers is also updated;
    // with no such service installed the step is skipped.
    if (DeformersServices* deformers = Deformers::Get()) deformers->UpdateDeformedElement(element);
  }
};

}  // namespace

void WriteElementDeformerList(Atlas::Strm_Stream& s, Element* element) {
  WriteDeformerList(s, Element_GetDeformerData(element));
}

void ReadElementDeformerList(Atlas::Strm_Stream& s, std::uint32_t size, Element* element) {
  // The read finishes before Replace starts, so an exception leaves the element's old list in
  // place.
  Replace(element, ReadDeformerList(s, size));
}

void ReadElementLegacyDeformerList(Atlas::Strm_Stream& s, std::uint32_t size, Element* element) {
  DeformerContext* list = ReadLegacyDeformerList(s, size);
  if (list || Atlas::ObjectNodeKind(element) == kKindEffector) Replace(element, list);
}

void DeformerElementChunks_Register() {
  ElementSubForms_Register(Atlas::MakeFourCC("dfrm"),
                           [](Atlas::Strm_Stream& s, std::uint32_t size, Element* element, std::int16_t) {
                             ReadElementDeformerList(s, size, element);
                           });
  // Static, so the installed pointer stays valid after this function returns.
  static UndoDeformerChunks chunks;
  DeformerChunks::Install(&chunks);
}
