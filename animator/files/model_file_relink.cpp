/*
 * Reads the model files of a project again and brings the sources and positions of their groups up
 * to date. RelinkModelFiles takes the files in turn, RelinkModelFile opens one and finds its
 * '3DFL' FORMs, and RelinkModelFileForm pairs the object FORMs inside with the scene's elements by
 * index. The pairing is a single pass over two sequences in the same order, so it depends on the
 * sorting done by ModelFile_Elements and on each step leaving the stream at the end of its chunk.
 */
#include "animator/files/model_file_relink.h"

#include <algorithm>
#include <vector>

#include "animator/display/mesh/display_mesh.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/feedback_scopes.h"
#include "animator/files/group_record_services.h"
#include "animator/files/mesh_part_loading.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_file_header.h"
#include "animator/files/object_form_common.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/model_file_element.h"
#include "base/env_exception.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"
#include "base/user_hooks.h"

using Atlas::Strm_Stream;
using namespace FactIds;

namespace {

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kReadFailed = 44;
constexpr std::int16_t kStatusTitles = 25109;
constexpr std::int16_t kRelinkTitle = 21;
constexpr std::int16_t kStatusTexts = 25108;
constexpr std::int16_t kRelinkText = 12;
constexpr std::int32_t kProgressInterval = 60;

// 'GRUP' FORMs met in this re-link pass, the progress shown.
std::int32_t gGroupFormsMet = 0;

// The third link value, the index of the element's object FORM; 0 if the call leaves it unset.
std::int32_t IndexOf(const Element* e) {
  std::int32_t value3 = 0;
  Element_GetDeformLinks(e, nullptr, nullptr, &value3, nullptr);
  return value3;
}

// These are the FORMs that take up an index. Adding or dropping a type here shifts the index of
// every object after it, and elements would pair with the wrong FORMs.
bool IsObjectForm(const FactChunk& c) {
  return c.IsForm() && (c.formType == kCAMR || c.formType == kLITE || c.formType == kGRUP || c.formType == kSMOK ||
                        c.formType == kFORC);
}

void SetFormPosition(Element* e, std::int32_t position) { Element_AssignLinkValues(e, nullptr, nullptr, nullptr, &position); }

void ShowReadError(const char* reason) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  FWDynamicString text;
  text.SetFromStringList(kAlertList, kReadFailed);
  text.SubstituteParam(FWDynamicString(reason), 0);
  feedback->ShowAlert(kAlertNote, text);
}

// The mesh's new sources.  Parts read from chunks of another id or size are
// stale; chunks that only moved keep them.
void TakeSources(GroupDisplayMesh* mesh, const MeshSourceRecord& record) {
  bool differs = false;
  for (int slot = 1; slot <= 5; ++slot) {
    // Slots are numbered from 1, the array from 0.
    const MeshSourceSlot& now = record.slots[std::size_t(slot - 1)];
    differs = differs || MeshSourceSlotDiffers(&mesh->source, slot, now.id, now.size);
  }
  if (differs) {
    MeshFreeParts(mesh);
    // Cleared together with the parts, so that the mesh does not claim to hold what was just
    // freed.
    mesh->heldParts = 0;
  }
  // Has to follow the comparison, which needs the old sources; it is done even when nothing
  // differs, as the positions may be new.
  mesh->source = record;
}

}  // namespace

std::vector<Element*> ModelFile_Elements(const Element* modelFile) {
  std::vector<Element*> out;
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) {
    Element* source = nullptr;
    Element_GetDeformLinks(e, &source, nullptr, nullptr, nullptr);
    if (source == modelFile) out.push_back(e);
  }
  // Sorted for the forward-only walk in RelinkModelFileForm; the stable sort keeps elements of
  // equal index in scene order.
  std::stable_sort(out.begin(), out.end(), [](const Element* a, const Element* b) { return IndexOf(a) < IndexOf(b); });
  return out;
}

void RereadGroupSources(Strm_Stream& s, std::uint32_t size, Element* group) {
  const std::uint32_t start = s.GetPosition();
  GroupDisplayMesh* mesh = Element_GetGroupModel(group);
  MeshSourceRecord record;
  if (mesh) record = mesh->source;
  ReadGroupSources(s, size, &record);
  // Must come before TakeSources: it can change the id in the colour slot, and the ids decide
  // whether the held parts are stale.
  UseReferenceColours(group, &record);
  // The header's record again: the file may have changed since.
  if (GroupRecordServices* groups = GroupRecords::Get()) {
    // ReadGroupSources left the stream after the body, so the header needs a second pass from the
    // start.
    s.SetPosition(start);
    ForEachHeaderChunk(s, size, kGHDR, [&](const FactChunk& c) {
      if (c.IsForm() || c.id != kGINF) return;
      GroupInfoRecord header;
      TransferObjectHeader(s, &header, std::int32_t(c.size), 0);
      // The name, the shown bit, the flags, the fog switch and the samples
      // are the project's (the user's or an import's): the header holds only
      // the model file's own.
      groups->Group_ApplyGINFCommon(&header, group);
    });
  }
  // The caller goes on with the next chunk from here, whether or not the header was read.
  s.SetPosition(start + size);
  Element* modelFile = nullptr;
  Element_GetDeformLinks(group, &modelFile, nullptr, nullptr, nullptr);
  if (mesh) TakeSources(mesh, record);
  else GiveGroupMesh(group, modelFile, record);
}

// Merges the sorted elements with the object FORMs. With element indices 0, 2, 2 and 5, FORM 1
// finds no partner and is skipped; if FORM 2 is a 'GRUP' and both its elements are groups, the
// first is refreshed from the stream, the second takes over its sources, and the walk then waits
// at 5.
std::int32_t RelinkModelFileForm(Strm_Stream& s, std::uint32_t size, Element* modelFile) {
  const std::vector<Element*> elements = ModelFile_Elements(modelFile);
  std::size_t walk = 0;
  std::int32_t count = 0;
  std::int32_t index = 0;
  FactChunk c;
  while (NextFactChunk(s, size, c)) {
    if (c.IsForm() && c.formType == kFHDR) {
      ReadModelFileHeader(s, c.size, modelFile);
      continue;
    }
    if (!IsObjectForm(c)) {
      Atlas::StreamSkip(s, std::int32_t(c.size));
      continue;
    }
    // Elements whose object lay before this FORM were not found in the file.
    while (walk < elements.size() && IndexOf(elements[walk]) < index) ++walk;
    Element* e = walk < elements.size() ? elements[walk] : nullptr;
    const bool matches = e && IndexOf(e) == index;
    if (c.formType == kGRUP) {
      UserFeedbackServices* feedback = UserFeedback::Get();
      // Counts every 'GRUP' FORM, matched or not, and runs on from one file to the next until
      // RelinkModelFiles resets it.
      if (feedback) feedback->User_SetProgress(++gGroupFormsMet);
    }
    const std::int32_t kind = e ? Atlas::ObjectNodeKind(e) : 0;
    // A FORM without a usable partner still uses up its index. Elements of that index are passed
    // over with their old position.
    if (c.formType != kGRUP || !matches || (kind != kKindGroup && kind != kKindEffector)) {
      Atlas::StreamSkip(s, std::int32_t(c.size));
      while (walk < elements.size() && IndexOf(elements[walk]) == index) ++walk;
      ++index;
      continue;
    }
    // The stream stands at the body; the FORM starts 12 bytes earlier, with its tag, size and type
    // of 4 bytes each. A body at 1012 gives 1000. Taken before the body is read, which moves the
    // stream.
    const std::int32_t position = std::int32_t(s.GetPosition()) - 12;
    Element* source = nullptr;
    if (kind == kKindGroup) {
      RereadGroupSources(s, c.size, e);
      ++count;
      // Stays null for an effector, so the loop below then hands on the position alone.
      source = e;
    } else {
      Atlas::StreamSkip(s, std::int32_t(c.size));
    }
    SetFormPosition(e, position);
    for (++walk; walk < elements.size() && IndexOf(elements[walk]) == index; ++walk) {
      Element* other = elements[walk];
      if (source && Atlas::ObjectNodeKind(other) == kKindGroup) {
        GroupDisplayMesh* from = Element_GetGroupModel(source);
        GroupDisplayMesh* to = Element_GetGroupModel(other);
        // Groups that share one mesh are already up to date; a separate mesh drops its parts by
        // its own comparison with the new sources.
        if (from && to && from != to) TakeSources(to, from->source);
        ++count;
      }
      SetFormPosition(other, position);
    }
    ++index;
  }
  return count;
}

bool RelinkModelFile(Element* modelFile) {
  try {
    Atlas::FS_Locator file;
    ModelFile_GetFileSpec(modelFile, &file);
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    if (GroupsServices* groups = Groups::Get())
      if (auto* m = static_cast<ModelFileElement*>(modelFile)) groups->RegionInit(&m->region, 0);
    std::uint32_t left = s.GetSize();
    FactChunk c;
    // Only '3DFL' FORMs at the top level are entered, and object indices start again at 0 in each.
    while (NextFactChunk(s, left, c)) {
      if (c.IsForm() && c.formType == k3DFL) RelinkModelFileForm(s, c.size, modelFile);
      else Atlas::StreamSkip(s, std::int32_t(c.size));
    }
    return true;
  } catch (const User_KeyCancelX&) {
    // A cancel has its own handler so that it ends without the alert a read error brings.
    return false;
  } catch (const Atlas::FS_Exception& e) {
    ShowReadError(e.Reason());
  } catch (const Atlas::Env_ExceptionX& e) {
    ShowReadError(e.what());
  }
  return false;
}

void RelinkModelFiles() {
  // Returns before the progress display is set up when there is nothing to read.
  if (!Element_KindHasAny(kKindModelFile)) return;
  gGroupFormsMet = 0;
  ProgressScope progress({kStatusTitles, kRelinkTitle}, {kStatusTexts, kRelinkText}, Element_CountOfKind(kKindGroup),
                         kProgressInterval);
  for (Element* m = Element_FirstOfKind(kKindModelFile); m; m = Element_NextOfKind(m)) {
    std::uint8_t cancelled = 0;
    User_PollCancelKey(cancelled);
    if (cancelled) throw User_KeyCancelX();
    Atlas::FS_Locator file;
    ModelFile_GetFileSpec(m, &file);
    // A model file without a file reference is passed over and does not end the pass. When one
    // fails, the files before it keep what they were given; nothing is rolled back.
    if (file.Count() >= 1 && !RelinkModelFile(m)) throw User_KeyCancelX();
  }
}
