/*
 * Maintains the light and object lists of the radiosity record and answers, for an element,
 * whether a solution applies and which file and position hold it. The element answers build on
 * RadiosityElementSolved, which combines the record's switch, the element's own switch, its list
 * entry and a found solution. The file functions derive a temp place and an output place from the
 * result name and choose between them. RadiosityLocateResult has to run before
 * RadiosityElementResult, since it sets the located file that the latter hands out.
 */
#include "animator/interchange/radiosity/radiosity_lists.h"

#include <algorithm>

#include "animator/interchange/radiosity/radiosity_reader.h"
#include "animator/interchange/radiosity/radiosity_render_copy.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/shell/group_render_services.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/fourcc.h"

namespace {

constexpr std::uint32_t kFactType = Atlas::MakeFourCC("FACT");

// A null record or element gives null, so callers can use the result directly as a test for being
// listed.
RadiosityObjectEntry* ObjectEntry(const RadiositySettings* r, const Element* element) {
  if (!r || !element) return nullptr;
  auto& objects = const_cast<std::vector<RadiosityObjectEntry>&>(r->objects);
  // The last entry wins, as the solution reader binds it.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if (it->element == element) return &*it;
  return nullptr;
}

// Without a render service the switch counts as on, leaving the decision to the other conditions.
bool OwnFlagOn(const Element* element) {
  GroupRenderServices* groups = GroupRender::Get();
  return !groups || groups->GroupRadiositySwitch(element);
}

}  // namespace

void RadiositySolutionOptionsInit(RadiositySolutionOptions* options) {
  if (options) *options = RadiositySolutionOptions();
}

// Resets field by field instead of assigning a fresh record, so the light and object lists stay;
// RadiosityClearLists is what empties them.
void RadiositySettingsInit(RadiositySettings* r) {
  if (!r) return;
  r->resultFile.Clear();
  r->resultName.Set(kRadiosityDefaultResultName);
  r->outputFolder.Clear();
  r->projectPlace.Clear();
  r->locatedResult.Clear();
  r->reloadMode = kRadiosityReloadOnRequest;
  r->reloadInterval = 1.0f;
  r->nextReloadTick = 0;
  r->solutionId = 1;
  r->solutionTitle.clear();
  if (r->reader) RadiosityCloseOutput(r, false);
  r->nextObjectId = 0;
  RadiositySolutionOptionsInit(&r->options);
  r->enabled = 1;
  r->lightsSolved = 0;
}

void RadiosityClearLists(RadiositySettings* r) {
  if (!r) return;
  r->lights.clear();
  r->objects.clear();
  if (r->reader) {
    RadiosityCloseOutput(r, false);
    // The solutions belong to the objects just dropped, so they go as well.
    r->reader->solutions.clear();
  }
  RadiositySettingsInit(r);
}

bool RadiosityIsEnabled(const RadiositySettings* r) { return r && r->enabled; }
void RadiositySetEnabled(RadiositySettings* r, bool on) {
  if (r) r->enabled = on ? 1 : 0;
}
bool RadiosityLightsSolved(const RadiositySettings* r) { return r && r->lightsSolved; }
void RadiositySetLightsSolved(RadiositySettings* r, bool on) {
  if (r) r->lightsSolved = on ? 1 : 0;
}

bool RadiosityObjectExported(const RadiositySettings* r, const Element* element) {
  const RadiosityObjectEntry* entry = ObjectEntry(r, element);
  return entry && entry->exported;
}

// Being listed is not enough: the entry must also be exported, both switches on and a solution
// found.
bool RadiosityElementSolved(const RadiositySettings* r, const Element* element) {
  return r && element && r->enabled && OwnFlagOn(element) && RadiosityObjectExported(r, element) &&
         RadiosityFindSolution(r, element);
}

// With lightsSolved on this is false for every element, solved or not.
bool RadiosityElementSolvedForLights(const RadiositySettings* r, const Element* element) {
  return r && !r->lightsSolved && RadiosityElementSolved(r, element);
}

// A solution that only colours the group's existing mesh gives false here, although the element is
// solved.
bool RadiosityElementTessellated(const RadiositySettings* r, const Element* element) {
  if (!RadiosityElementSolved(r, element)) return false;
  const RadiositySolution* solution = RadiosityFindSolution(r, element);
  return solution && solution->ownGeometry;
}

bool RadiosityLightListed(const RadiositySettings* r, const Element* element) {
  return r && element &&
         std::any_of(r->lights.begin(), r->lights.end(), [&](const auto& e) { return e.element == element; });
}

bool RadiosityElementListed(const RadiositySettings* r, const Element* element) {
  return ObjectEntry(r, element) || RadiosityLightListed(r, element);
}

// Looks at the lists alone: entries without any solution still count as data.
bool RadiosityHasData(const RadiositySettings* r) { return r && (!r->lights.empty() || !r->objects.empty()); }

// Asks the disk each time, since the file may have gone after it was located.
bool RadiosityResultLocated(const RadiositySettings* r) {
  return r && !r->locatedResult.IsEmpty() && Atlas::FS_FileExists(r->locatedResult);
}

// Returns the position inside the chosen file and puts that file in out, which may be null. The
// render copy is preferred; the located result serves only a solution with geometry of its own.
// The early returns of 0 leave out untouched.
std::int32_t RadiosityElementResult(const RadiositySettings* r, const Element* element, Atlas::FS_Locator* out) {
  // A group the settings do not solve (radiosity off, the group not exported
  // or its own switch off) is read from its own file: the job's counts are
  // its own mesh's, not the solution's.
  if (!RadiosityElementSolved(r, element)) return 0;
  const RadiositySolution* solution = RadiosityFindSolution(r, element);
  if (!solution) return 0;
  // The render copy holds the colours in the form the renderer reads, with
  // the group's own geometry when it keeps it.
  if (solution->renderPosition && !r->reader->renderCopy.IsEmpty()) {
    if (out) *out = r->reader->renderCopy;
    return std::int32_t(solution->renderPosition);
  }
  // Without it: keeping its own geometry, the group's form in the solution
  // holds only colours: read from there, the group would have no facets.
  if (!solution->ownGeometry) return 0;
  if (out) *out = r->locatedResult;
  return std::int32_t(solution->position);
}

// Only works out the path; whether a file lies there is for the caller to check.
void RadiosityTempLocation(const RadiositySettings* r, Atlas::FS_Locator* out) {
  out->Clear();
  if (!r) return;
  Atlas::FS_ResolveFolder(Atlas::kFolderTemp, *out);
  out->Append(r->resultName);
  out->SetKind(kFactType);
}

void RadiosityOutputLocation(const RadiositySettings* r, Atlas::FS_Locator* out) {
  out->Clear();
  if (!r) return;
  // A folder that was set but no longer exists counts as none, so the choice moves on to the
  // project's folder.
  if (!r->outputFolder.IsEmpty() && Atlas::FS_DirectoryExists(r->outputFolder)) {
    *out = r->outputFolder;
  } else if (!r->projectPlace.IsEmpty()) {
    *out = r->projectPlace;
    // The project path ends in the project's own name; dropping it leaves the folder, so
    // scenes/hall becomes scenes before the result name is appended.
    out->RemoveLeaf();
  } else {
    // A project not saved yet has no folder: its solution stays where the
    // solver writes it.
    Atlas::FS_ResolveFolder(Atlas::kFolderTemp, *out);
  }
  out->Append(r->resultName);
  out->SetKind(kFactType);
}

void RadiosityUseOutputResult(RadiositySettings* r) {
  if (r) RadiosityOutputLocation(r, &r->resultFile);
}

void RadiosityUseTempResult(RadiositySettings* r) {
  if (r) RadiosityTempLocation(r, &r->resultFile);
}

bool RadiosityLocateResult(RadiositySettings* r, bool preferOutput) {
  if (!r) return false;
  Atlas::FS_Locator temp, output;
  RadiosityTempLocation(r, &temp);
  RadiosityOutputLocation(r, &output);
  r->locatedResult.Clear();
  // With preferOutput the temp place is not looked at: a solution lying only there is not found,
  // unless both places are the same, as for an unsaved project.
  if (!preferOutput && Atlas::FS_FileExists(temp))
    r->locatedResult = temp;
  else if (Atlas::FS_FileExists(output))
    r->locatedResult = output;
  // Called after locatedResult is settled, and also when no file was found.
  RadiosityWriteRenderCopy(r);
  return !r->locatedResult.IsEmpty();
}

// Looks in the temp place first, then in the output place. Unlike RadiosityLocateResult it changes
// nothing in the record, and out is written only when the answer is true.
bool RadiosityFindResultFile(const RadiositySettings* r, Atlas::FS_Locator* out) {
  if (!r) return false;
  Atlas::FS_Locator place;
  RadiosityTempLocation(r, &place);
  if (!Atlas::FS_FileExists(place)) RadiosityOutputLocation(r, &place);
  if (!Atlas::FS_FileExists(place)) return false;
  *out = place;
  return true;
}

bool RadiosityAddObject(RadiositySettings* r, Element* element) {
  if (!r || !element || ObjectEntry(r, element)) return false;
  RadiosityObjectEntry entry;
  // Counts up before use, so the first object after an init gets id 1, and removing an object does
  // not free its id for the next one.
  entry.objectId = ++r->nextObjectId;
  entry.element = element;
  entry.elementId = element->id;
  r->objects.push_back(entry);
  return true;
}

bool RadiosityAddLight(RadiositySettings* r, Element* element) {
  // Only the light list is checked, so a group can be listed both as a light and as an object.
  if (!r || !element || RadiosityLightListed(r, element)) return false;
  const std::int32_t kind = element->kind;
  if (kind != kKindLight && kind != kKindGroup && kind != kKindLightingStage) return false;
  r->lights.push_back({1, element, element->id});
  return true;
}

// The solution is freed even if no entry matched; the return value tells only whether the list
// became shorter.
bool RadiosityRemoveObject(RadiositySettings* r, const Element* element) {
  if (!r || !element) return false;
  const auto before = r->objects.size();
  std::erase_if(r->objects, [&](const RadiosityObjectEntry& e) { return e.element == element; });
  RadiosityFreeSolution(r, element);
  return r->objects.size() != before;
}

// Clears the element from both lists, where RadiosityRemoveObject touches the objects alone, and
// closes the reader's output too.
void RadiosityElementRemoved(RadiositySettings* r, const Element* element) {
  if (!r || !element) return;
  std::erase_if(r->lights, [&](const RadiosityLightEntry& e) { return e.element == element; });
  std::erase_if(r->objects, [&](const RadiosityObjectEntry& e) { return e.element == element; });
  RadiosityFreeSolution(r, element);
  RadiosityCloseOutput(r, false);
}

void RadiosityBindElements(RadiositySettings* r) {
  if (!r) return;
  // Ids are taken anew from the bound elements; an entry without an element gets 0.
  for (RadiosityLightEntry& e : r->lights) e.elementId = e.element ? e.element->id : 0;
  for (RadiosityObjectEntry& e : r->objects) e.elementId = e.element ? e.element->id : 0;
  Atlas::FS_Locator temp;
  RadiosityTempLocation(r, &temp);
  // RadiosityLocateResult tries the temp place first unless told otherwise, so a file left there
  // would pass for the solution of the project just read.
  if (Atlas::FS_FileExists(temp)) Atlas::FS_DeleteFile(temp);
  RadiosityUseOutputResult(r);
}

void RadiosityMoveResultOnSave(RadiositySettings* r) {
  if (!r) return;
  Atlas::FS_Locator output;
  RadiosityOutputLocation(r, &output);
  // The test for equal places protects the solution: without it the delete below would remove the
  // very file to be copied.
  if (r->resultFile.IsEmpty() || output.Equals(r->resultFile) || !Atlas::FS_FileExists(r->resultFile)) return;
  if (Atlas::FS_FileExists(output)) Atlas::FS_DeleteFile(output);
  // A copy, so the source file remains. Errors are not caught here; RadiosityAfterProjectWritten
  // deals with them.
  Atlas::FS_CopyFile(r->resultFile, output);
}

// Both places follow from the current result name and folders, so this has to run before those
// change if the old files are to go. Lists and options are kept.
void RadiosityResetFiles(RadiositySettings* r) {
  if (!r) return;
  Atlas::FS_Locator place;
  RadiosityTempLocation(r, &place);
  if (Atlas::FS_FileExists(place)) Atlas::FS_DeleteFile(place);
  RadiosityOutputLocation(r, &place);
  if (Atlas::FS_FileExists(place)) Atlas::FS_DeleteFile(place);
  RadiosityCloseOutput(r, false);
  if (r->reader) r->reader->solutions.clear();
  r->resultFile.Clear();
  r->solutionTitle.clear();
  // Back to the id a fresh record starts with.
  r->solutionId = 1;
}
