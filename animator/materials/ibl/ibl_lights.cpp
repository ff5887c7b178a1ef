/*
 * Turns a preset's light entries into scene lights and swaps them for the ones an earlier preset
 * left. ApplyIBLLights drives a load: the old lights go first, one light per entry is made, and
 * the change notices are posted last. Two pieces of state tie the steps together: the global IBL
 * light set, which tells which lights are to be replaced, and options.lightsParent, the effector
 * that outlives a replacement and takes the new lights. Changes to the set are recorded before
 * they are made, inside an undo step that stays open when these functions return.
 */
#include "animator/materials/ibl/ibl_lights.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/elements/records/light_record.h"
#include "animator/materials/ibl/ini/ini_file.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/ibl_light_set.h"
#include "animator/scene/linking.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/undo_setting_records.h"
#include "base/fw_string.h"

namespace {

constexpr std::int32_t kLightColourChannel = 2050;
constexpr std::int32_t kLightIntensityChannel = 2040;

// Presets' lights belong to the undo step of the load: one is opened when
// none is, and the load closes it.
UndoServices* OpenUndoStep() {
  UndoServices* undo = Undo::Get();
  if (undo && !undo->Undo_IsRecording()) undo->Undo_BeginStep();
  return undo;
}

// Records only while a step is already open, so callers run OpenUndoStep first; without that the
// creation passes unrecorded.
void RecordCreation(Atlas::ObjectNode* object) {
  if (UndoServices* undo = Undo::Get(); undo && undo->Undo_IsRecording()) undo->Undo_RecordCreation(object);
}

void RecordSet(SelectionSet* set) {
  if (UndoServices* undo = Undo::Get(); undo && undo->Undo_IsRecording()) undo->Undo_RecordSubObjectData(set);
}

// The element is already in the scene when it is returned; null means that it could not be created
// and nothing was added.
Element* CreateNamed(std::int32_t kind, const std::string& name) {
  FWDynamicString text;
  text = name.c_str();
  Element* e = Element_CreateNamed(kind, text);
  if (e) Element_AddToScene(e);
  return e;
}

void SetLightValues(Element* light, CINISection& section) {
  Channel* channels = Element_GetChannels(light);
  std::uint8_t rgb[3];
  LightColor(section, rgb);
  if (Channel* colour = Channel_FindById(channels, kLightColourChannel)) {
    // Alpha comes first and is fully opaque: rgb {10, 20, 30} is stored as {255, 10, 20, 30}.
    const std::uint8_t argb[4] = {255, rgb[0], rgb[1], rgb[2]};
    Channel_SetValue(colour, ValueTypeColour, argb, 0);
  }
  if (Channel* intensity = Channel_FindById(channels, kLightIntensityChannel)) {
    const double value = LightIntensity(section);
    Channel_SetValue(intensity, ValueTypeDouble, &value, 0);
  }
}

void SetUpNewLight(Element* light, CINISection& section) {
  LightSetType(light, kLightInfinite);
  if (LightElement* record = Light_Record(light)) {
    record->flags[kLightShadowsOn] = 1;
    ShadowSettingsInit(record->shadow, 1);
    // Adds bit 1 to whatever flags ShadowSettingsInit left, so it has to follow that call.
    record->shadow.SetFlags(record->shadow.Flags() | 1u << 1);
  }
  double u = 0, v = 0;
  LightDirectionUV(section, &u, &v);
  AimLight(light, u, v);
}

}  // namespace

void InitLightOptions(IBLLoadOptions& options) {
  options.lightEntries.clear();
  options.loadLights = false;
  options.lightsChanged = false;
  options.lightsParent = nullptr;
}

SelectionSet* CreateIBLLightSet() {
  try {
    FWDynamicString name;
    name = "IBL Lights Set";
    SelectionSet* set = SelectionSet_Create(&name);
    if (!set) return nullptr;
    // Listed before the sort below, which then covers the new set too.
    SelectionSet_AddToList(nullptr, set);
    if (UndoServices* undo = OpenUndoStep()) undo->Undo_RecordCreation(set);
    SelectionSet_SortList(SelectionSets_ListRule());
    return set;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Lights are appended to what the vector already holds. The parent is reset first, so a null or
// effector-free set gives null; a second effector is ignored.
void CollectIBLLights(const SelectionSet* set, std::vector<Element*>& lights, Element** parent) {
  *parent = nullptr;
  if (!set) return;
  const std::int32_t n = SelectionSet_Count(set);
  // Set positions run from 1 to n, not from 0.
  for (std::int32_t i = 1; i <= n; ++i) {
    Element* e = SelectionSet_At(set, i);
    if (!e) continue;
    if (Atlas::ObjectNodeKind(e) == kKindLight) lights.push_back(e);
    else if (Atlas::ObjectNodeKind(e) == kKindEffector && !*parent) *parent = e;
  }
}

void RemoveIBLLights(IBLLoadOptions& options) {
  options.lightsParent = nullptr;
  std::vector<Element*> lights;
  // The effector is looked up even when there are no lights to remove, so an emptied set still
  // supplies the parent for the next ones.
  CollectIBLLights(IBLLightSet(), lights, &options.lightsParent);
  if (lights.empty()) return;
  options.lightsChanged = true;
  // The removals take the lights out of the set: undo brings them back into
  // it only from a record made before.
  OpenUndoStep();
  RecordSet(IBLLightSet());
  // The loop runs over the collected copy, because the set itself shrinks as the lights go.
  for (Element* light : lights) {
    OpenUndoStep();
    Element_RemoveFromScene(light, true);
  }
  Element_RenumberHierarchy();
  GroupModels_PurgeUnused();
}

bool ApplyIBLLights(IBLLoadOptions& options) {
  if (!options.loadLights) return true;
  RemoveIBLLights(options);
  if (options.lightEntries.empty()) return true;
  options.lightsChanged = true;
  // The parent is passed by address: if none was found, the first entry creates it and the later
  // entries share it.
  for (IBLLightEntry& entry : options.lightEntries)
    if (!MakeIBLLight(entry, &options.lightsParent)) return false;
  FinishIBLLights(options);
  return true;
}

// Works for an entry with or without a light. An existing light is linked and gets new colour and
// intensity, but keeps its type, shadows and aim. On failure, whatever was made before that point
// stays.
bool MakeIBLLight(IBLLightEntry& entry, Element** parent) {
  if (!entry.section) return false;
  if (!IBLLightSet()) {
    SelectionSet* set = CreateIBLLightSet();
    if (!set) return false;
    // Recorded before the new set takes over, so that the record holds the previous one.
    Undo_RecordIBLLightSet();
    SetIBLLightSet(set);
  }
  SelectionSet* set = IBLLightSet();
  if (!*parent) {
    OpenUndoStep();
    Element* effector = CreateNamed(kKindEffector, "IBL Lights");
    if (!effector) return false;
    RecordCreation(effector);
    RecordSet(set);
    SelectionSet_AddElement(set, effector);
    *parent = effector;
  }
  OpenUndoStep();
  // Has to be noted before entry.light is filled in, since the test further down could no longer
  // tell a new light from an old one.
  const bool made = !entry.light;
  if (made) {
    entry.light = CreateNamed(kKindLight, LightDisplayName(*entry.section));
    if (!entry.light) return false;
    RecordCreation(entry.light);
  }
  Element_LinkTo(entry.light, *parent, true);
  SetLightValues(entry.light, *entry.section);
  if (made) SetUpNewLight(entry.light, *entry.section);
  RecordSet(set);
  SelectionSet_AddElement(set, entry.light);
  return true;
}

void FinishIBLLights(IBLLoadOptions& options) {
  SelectionSet* set = IBLLightSet();
  if (!options.lightsChanged || !set) return;
  SelectionSet_Sort(set);
  Element_RenumberHierarchy();
  Element_PostChange(kChangeLights, nullptr, 0x7FFFFF00);
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7FFFF000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7FFFFF00);
  Element_PostChange(kChangeLayout29, nullptr, 0x04FFFFFF);
  Element_PostChange(kChangeRebuildMenu, ChangeNumber(140), 0x7FFFFFFF);
  for (int pane = 1; pane <= 3; ++pane) Element_PostChange(kChangeLayoutSelection, ChangeNumber(pane), 0x04FFFFF0);
  Element_PostChange(kChangeLayoutRebuild, nullptr);
  SelectionSets_Changed();
  Element_PostChange(kChangeRefreshDialog, ChangeNumber(412), 0x7FFFFFFF);
}

// Entries without a section, or whose "TW_ID" has no value, are passed over; null when none
// matches.
IBLLightEntry* FindLightEntryByID(IBLLoadOptions& options, std::int32_t id) {
  for (IBLLightEntry& entry : options.lightEntries) {
    const CINIEntry* key = entry.section ? entry.section->FindEntry("TW_ID") : nullptr;
    if (key && key->HasValue() && key->Integer() == id) return &entry;
  }
  return nullptr;
}

bool IsSunLightName(const std::string& name) {
  std::string upper = name;
  // The unsigned char parameter matters: toupper is undefined for the negative values a plain char
  // can hold.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  // Only the first hit counts: "Key_sun" passes by its underscore, while "Unsung sun" fails
  // because the hit at index 2 follows an N.
  const std::size_t at = upper.find("SUN");
  if (at == std::string::npos) return false;
  return at == 0 || upper[at - 1] == ' ' || upper[at - 1] == '\t' || upper[at - 1] == '_';
}
