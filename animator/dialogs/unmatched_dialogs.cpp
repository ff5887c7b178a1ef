/*
 * Fills modal lists with groups that found no model and turns the button pressed into a yes or no
 * for the caller. Both dialogs share a base that finds the list in the layout and empties it; each
 * then adds its rows by walking the scene's element registry or the group tree of a model file.
 * RunModalAsk builds the dialog, has it filled and runs it. Nothing here changes the scene:
 * matching, and the flag that marks groups for the second list, must be done before the question
 * is asked.
 */
#include "animator/dialogs/unmatched_dialogs.h"

#include "animator/dialogs/modal_ask.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy.h"
#include "base/fw_exception.h"
#include "base/fw_string.h"
#include "base/substitute_params.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"

namespace {

constexpr std::uint32_t kListOptions = 0x2187f;
// Entries of the string list kUnmatchedTexts. The loose row takes one name, the other two take
// two.
constexpr std::int16_t kModelGroupRow = 1, kLooseGroupRow = 2, kPlugInGroupRow = 3;

FWDynamicString NameOf(const Element* e) {
  FWDynamicString name;
  Element_GetName(e, name);
  return name;
}

// Entry of the list with "^0" and "^1" replaced in one pass: a name read
// from the project may hold "^1" itself.
FWDynamicString Row(std::int16_t entry, const FWString& first, const FWString* second = nullptr) {
  FWDynamicString text;
  text.SetFromStringList(kUnmatchedTexts, entry);
  if (second)
    FWSubstituteParams(text, {&first, second});
  else
    FWSubstituteParams(text, {&first});
  return text;
}

// The links a caller does not want are passed as null; only the first, the model file, is read
// here.
bool FollowsModelFile(const Element* group) {
  Element* modelFile = nullptr;
  Element_GetDeformLinks(group, &modelFile, nullptr, nullptr, nullptr);
  return modelFile != nullptr;
}

// Searches the instances in list order and returns the first one made for this group, or null if
// there is none.
PlugInInstance* InstanceOf(const Element* group) {
  for (PlugInInstance* i = PlugInFirstInstance(); i; i = PlugInNextInstance(i))
    if (i->element == group) return i;
  return nullptr;
}

// A list dialog whose list lives in its layout.
class DFWModalList : public DFWModalBase {
 public:
  DFWModalList(std::int32_t layout, std::int32_t listId) : DFWModalBase(layout) {
    list_ = FWFindControl<ListBox>(this, listId);
    // Thrown from the constructor, so a layout without its list never gives a dialog that shows
    // nothing.
    if (!list_) throw FWException("the list is missing");
    list_->SetFlags(list_->GetFlags() | kListOptions);
    // Drops whatever the layout put in the list, so that only rows from AddRow show.
    list_->RemoveAllItems();
  }

 protected:
  void AddRow(const FWString& text) { list_->AddItem(text, 0, nullptr); }

 private:
  ListBox* list_ = nullptr;
};

// Lists unmatched groups in three passes: those under each model file, those with neither model
// file nor attachments, and those made by a plug-in. The last two passes overlap, so a plug-in's
// group without attachments gets a row from both.
class DFWModalUnmatchedModel : public DFWModalList {
 public:
  DFWModalUnmatchedModel() : DFWModalList(kUnmatchedModelLayout, kUnmatchedModelList) {}
  void Fill() {
    for (Element* file = Element_FirstOfKind(kKindModelFile); file; file = Element_NextOfKind(file)) {
      const FWDynamicString fileName = NameOf(file);
      // Holds the position of the walk between calls, so each file starts with a new one.
      ElementStack walk;
      for (Element* e = ModelFile_FirstGroup(file, walk); e; e = TreeWalk_Next(walk)) {
        // The walk can also meet elements of other kinds; these are passed over without ending it.
        if (Atlas::ObjectNodeKind(e) != kKindGroup || Group_IsMatched(e)) continue;
        const FWDynamicString groupName = NameOf(e);
        // The file name is ^0 and the group name ^1, although the group comes first in the
        // finished row: "roof (model file house.fac)". The plug-in row below takes its names the
        // other way round.
        AddRow(Row(kModelGroupRow, fileName, &groupName));
      }
    }
    for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
      if (!FollowsModelFile(g) && g->attachments.empty() && !Group_IsMatched(g)) AddRow(Row(kLooseGroupRow, NameOf(g)));
    for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g)) {
      // Groups under a model file already have their row from the first pass.
      if (FollowsModelFile(g) || Group_IsMatched(g)) continue;
      if (PlugInInstance* instance = InstanceOf(g)) {
        // Only the last part of the path is shown: "/p/shape.plg" gives "shape.plg".
        const FWDynamicString plugIn = instance->location.Leaf();
        AddRow(Row(kPlugInGroupRow, NameOf(g), &plugIn));
      }
    }
  }
};

// Stays within one model file and shows bare names, with no text from the string list around them.
class DFWModalUnmatchedTarget : public DFWModalList {
 public:
  DFWModalUnmatchedTarget() : DFWModalList(kUnmatchedTargetLayout, kUnmatchedTargetList) {}
  void Fill(Element* modelFile) {
    ElementStack walk;
    for (Element* e = ModelFile_FirstGroup(modelFile, walk); e; e = TreeWalk_Next(walk))
      if (Atlas::ObjectNodeKind(e) == kKindGroup && Element_FlagBit16(e)) AddRow(NameOf(e));
  }
};

}  // namespace

// Stops at the first unmatched group; a scene without groups answers false.
bool AnyGroupUnmatched() {
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
    if (!Group_IsMatched(g)) return true;
  return false;
}

bool AskUnmatchedModel() {
  // A dialog that cannot be shown stops the opening rather than letting it
  // go on unchecked: RunModalAsk answers false then, as for Cancel.
  return !RunModalAsk<DFWModalUnmatchedModel>([](DFWModalUnmatchedModel& d) { d.Fill(); },
                                              [](DFWModalUnmatchedModel&) {});
}

// Not negated, unlike the question above: a dialog that cannot be shown counts as Cancel here too,
// and the target is kept.
bool AskUnmatchedTarget(Element* modelFile) {
  return RunModalAsk<DFWModalUnmatchedTarget>([&](DFWModalUnmatchedTarget& d) { d.Fill(modelFile); },
                                              [](DFWModalUnmatchedTarget&) {});
}
