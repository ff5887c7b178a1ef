/*
 * Re-reads the shading of the selected groups from the object files of their models, all inside
 * one undo step. The distinct models of the selection are gathered first; then each model's file
 * is opened and its selected groups are looked up at their recorded positions. A group's old maps
 * and keys go only once its FORM has been found, and before the file's shading is read in their
 * place. The search for map files and the change notices follow only when no cancel or error cut
 * the reading short.
 */
#include "animator/files/group_revert.h"

#include <algorithm>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/files/feedback_scopes.h"
#include "animator/files/model_file_relink.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_form_reading.h"
#include "animator/files/object_form_common.h"
#include "animator/files/object_group_forms.h"
#include "animator/files/project_state.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_services.h"
#include "base/env_exception.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_stream.h"

namespace {

using namespace FactIds;

constexpr std::int16_t kStatusList = 25107, kRevertStatus = 4;
constexpr std::int16_t kPhaseTitles = 25109, kRevertPhase = 21;
constexpr std::int16_t kPhaseUnits = 25108, kGroupUnit = 12;
constexpr std::int32_t kProgressInterval = 60;
constexpr std::int16_t kAnimationChannelGroup = 2;

// Null when the group has no such link or the link leads to an element of another kind; callers
// then pass the group over.
Element* ModelOf(const Element* group) {
  Element* model = nullptr;
  Element_GetDeformLinks(group, &model, nullptr, nullptr, nullptr);
  return model && model->kind == kKindModelFile ? model : nullptr;
}

// The groups of the model file in the order of their FORMs.
std::vector<Element*> GroupsOf(const Element* model) {
  std::vector<Element*> out = ModelFile_Elements(model);
  std::erase_if(out, [](const Element* e) { return e->kind != kKindGroup; });
  return out;
}

// The body size of the FORM 'GRUP' at `position`, the stream placed behind
// its type; 0 when the bytes there are no such FORM lying inside the file.
std::uint32_t GroupFormAt(Atlas::Strm_Stream& s, std::int32_t position) {
  const std::uint32_t fileSize = s.GetSize();
  // The order matters: the sign is tested before the cast and the range before the subtraction,
  // which could wrap otherwise. The 12 bytes are id, size and type, so in a file of 100 bytes
  // position 88 passes and 89 does not.
  if (position <= 0 || std::uint32_t(position) > fileSize || fileSize - std::uint32_t(position) < 12) return 0;
  s.SetPosition(std::uint32_t(position));
  const Atlas::FourCC id = Atlas::ReadFourCC(s);
  const std::uint32_t size = Atlas::Strm_Read32(s);
  const Atlas::FourCC type = Atlas::ReadFourCC(s);
  if (id != Atlas::MakeFourCC("FORM") || type != kGRUP || size < 4) return 0;
  // The stored size counts the 4 bytes of the type, already read here. In a file of 100 bytes with
  // the FORM at 40, 48 bytes follow the header, so a size of 52 is the largest taken.
  if (size - 4 > fileSize - std::uint32_t(position) - 12) return 0;
  return size - 4;
}

// Whether the group's maps are gone: only then are the file's read, so
// that a map the scene cannot remove is not doubled.
bool DropMaps(Element* group) {
  SceneOwnerServices* owners = SceneOwners::Get();
  // Takes the head each time, as a removal changes the list. A group without maps answers true
  // even when no owner service is there.
  while (Atlas::ObjectNode* map = group->textureMaps) {
    if (!owners) return false;
    owners->TextureMap_Remove(map, true);
    // The same head after a removal means the map stayed; going on would loop for ever.
    if (group->textureMaps == map) return false;
  }
  return true;
}

void DropAnimation(Element* group) {
  UndoServices* undo = Undo::Get();
  for (Channel* c = Element_GetChannels(group); c; c = Channel_Next(c)) {
    if (c->valueKind == ChannelFolder || c->group != kAnimationChannelGroup) continue;
    // Recorded before the keys go, while the channel still has them.
    if (undo) undo->Undo_RecordChannel(group, -c->id);
    Channel_DeleteKeys(c, KeyAll, 0);
    Channel_NotifyChanged(c);
  }
}

void RevertGroup(Atlas::Strm_Stream& s, Element* group, std::uint32_t options) {
  std::int32_t position = 0;
  Element_GetDeformLinks(group, nullptr, nullptr, nullptr, &position);
  const std::uint32_t size = GroupFormAt(s, position);
  // Tested before anything is dropped, so a position that no longer fits leaves the group's maps
  // and keys alone.
  if (size == 0) return;
  const bool maps = (options & kRevertMaps) && DropMaps(group);
  if (options & kRevertAnimation) DropAnimation(group);
  // The stream still stands behind the FORM's type, where GroupFormAt left it. `maps` is true only
  // when they were asked for and the old list is empty.
  ReadGroupShading(s, size, group, maps, true);
  // The list was empty before the read, so each map in it now is a new one and is recorded as a
  // creation.
  if (maps)
    if (UndoServices* undo = Undo::Get())
      for (Atlas::ObjectNode* map = group->textureMaps; map; map = map->next) undo->Undo_RecordCreation(map);
}

}  // namespace

bool RevertGroups_Available() {
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (n->element->kind == kKindGroup && ModelOf(n->element)) return true;
  return false;
}

std::int32_t RevertGroupsFromFile(std::uint32_t options) {
  std::vector<Element*> models;
  std::int32_t count = 0;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) {
    Element* model = n->element->kind == kKindGroup ? ModelOf(n->element) : nullptr;
    if (!model) continue;
    // Counts groups, not models, as the total for the progress display: three selected groups of
    // one model give a count of 3 and one file to open.
    ++count;
    if (std::find(models.begin(), models.end(), model) == models.end()) models.push_back(model);
  }
  if (models.empty()) return 0;
  StatusLineScope status({kStatusList, kRevertStatus});
  ProgressScope progress({kPhaseTitles, kRevertPhase}, {kPhaseUnits, kGroupUnit}, count, kProgressInterval);
  std::int32_t done = 0, read = 0;
  bool complete = true;
  Element* reading = nullptr;
  {
    SceneUndoStep step;
    try {
      for (Element* model : models) {
        // Kept outside the try block so that the alert can name the model whose file failed.
        reading = model;
        Atlas::FS_Locator file;
        ModelFile_GetFileSpec(model, &file);
        Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
        for (Element* group : GroupsOf(model)) {
          // Walking the model's own groups and testing each for selection keeps the reads in file
          // order, whatever the order of the selection.
          if (!Element_IsSelected(group)) continue;
          progress.Set(++done);
          RevertGroup(s, group, options);
          ++read;
        }
      }
    } catch (const User_KeyCancelX&) {
      complete = false;
    } catch (const Atlas::Env_ExceptionX&) {
      complete = false;
      ModelFile_AlertReadFailed(reading);
    }
  }
  // Runs after the undo step's scope has closed. The first model whose search fails ends the loop
  // and holds back the notices below.
  if (complete && (options & kRevertMaps) && read > 0)
    if (RevertMapFileServices* maps = RevertMapFiles::Get())
      for (Element* model : models)
        if (!maps->ModelFile_FindMapFiles(model, Project_State().locator)) {
          complete = false;
          break;
        }
  if (complete) {
    if (options & kRevertAnimation) Element_PostChange(kChangeRefreshDialog, ChangeNumber(404), 0x7fffffff);
    if (options & kRevertMaps) {
      Element_PostChange(kChangeRefreshDialog, ChangeNumber(402), 0x7fffffff);
      Element_PostChange(kChangeRefreshDialog, ChangeNumber(410), 0x7fffffff);
      Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
    }
  }
  return read;
}
