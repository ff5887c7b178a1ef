/*
 * Checks the files a project refers to pass by pass, one kind of reference at a time, and changes
 * the scene to match the answers. Each pass calls BeginPass, optionally SetAccepted, then Resolve
 * for its references, and applies the outcome to the element or instance itself. Resolve consults
 * the recorded decisions, then the disk, then the names and folders, and only then the dialog. One
 * MissingFileCheck carries decisions and folders from pass to pass, while the prompt, filter and
 * skip or remove flags start afresh. A cancel travels as an exception up to CheckProjectFiles,
 * which still posts the change made so far.
 */
#include "animator/handoff/missing_files.h"

#include <strings.h>

#include <string>

#include "animator/dialogs/verify_file_services.h"
#include "animator/handoff/missing_file_passes.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/object_file_import.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_libraries.h"
#include "base/files/shared_library.h"
#include "animator/scene/group_element.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/sound_element_record.h"
#include "animator/shell/app_services.h"
#include "animator/shell/search_paths.h"
#include "base/env_exception.h"
#include "base/files/fs_actions.h"
#include "base/substitute_params.h"

namespace {

constexpr std::int16_t kPrompts = 25118;
constexpr std::int16_t kAlerts = 25102;
constexpr std::int16_t kAlertNoObjectFile = 52;
// An instance whose file the check has seen.
constexpr std::uint32_t kPlugInChecked = 1u << 30;

// The counts are compared first, so At(i) is in range for both locators. The file kind plays no
// part: two references with the components Maps, Wood.tif and maps, wood.tif match.
bool SameIgnoringCase(const Atlas::FS_Locator& a, const Atlas::FS_Locator& b) {
  if (a.Count() != b.Count()) return false;
  for (std::uint32_t i = 0; i < a.Count(); ++i)
    if (::strcasecmp(a.At(i).CString(), b.At(i).CString()) != 0) return false;
  return true;
}

// Item 0 means no text and gives an empty string, which is how a prompt without a second text and
// a pass without an alert are expressed.
FWDynamicString ListText(std::int16_t list, std::int16_t item) {
  FWDynamicString text;
  if (item > 0) text.SetFromStringList(list, item);
  return text;
}

}  // namespace

FWDynamicString MissingFile_SearchName(const Atlas::FS_Locator& reference) {
  if (reference.IsEmpty()) return FWDynamicString();
  const std::string leaf(reference.Leaf().CString());
  // Both separators are cut whatever the platform, since a project may come from another one: a
  // leaf of "maps\wood.tif" gives "wood.tif".
  const std::size_t cut = leaf.find_last_of("/\\");
  const FWDynamicString name(cut == std::string::npos ? leaf.c_str() : leaf.c_str() + cut + 1);
  return Atlas::FS_IsValidFileName(name) ? name : FWDynamicString();
}

bool MissingFile_IsPlugInLibrary(const Atlas::FS_Locator& file) {
  PlugInRecord record;
  return PlugInLoadLibrary(file, record, nullptr);
}

// Searches from the back, so a later answer overrides an earlier one. The pointer leads into the
// vector and is good only until the next Add.
const FileDecisions::Record* FileDecisions::Find(const Atlas::FS_Locator& reference, std::uint8_t sequence) const {
  for (auto r = records_.rbegin(); r != records_.rend(); ++r)
    if (r->sequence == sequence && r->reference.Equals(reference)) return &*r;
  return nullptr;
}

void FileDecisions::Add(const Atlas::FS_Locator& reference, std::int32_t decision, std::uint8_t sequence) {
  Add(reference, Atlas::FS_Locator(), decision, sequence);
}

void FileDecisions::Add(const Atlas::FS_Locator& reference, const Atlas::FS_Locator& replacement,
                        std::int32_t decision, std::uint8_t sequence) {
  Record r;
  r.reference = reference;
  // For any other decision the replacement stays empty, even if the caller passed one.
  if (decision == kDecisionReplaced) r.replacement = replacement;
  r.sequence = sequence;
  r.decision = decision;
  records_.push_back(std::move(r));
}

// New folders go at the end, so indices handed out earlier keep their meaning. A folder already
// listed is returned without looking at the disk again.
std::int32_t SearchFolders::IndexOf(const Atlas::FS_Locator& folder) {
  for (std::size_t i = folders_.size(); i-- > 0;)
    if (folders_[i].Equals(folder)) return std::int32_t(i + 1);
  if (!Atlas::FS_DirectoryExists(folder)) return 0;
  folders_.push_back(folder);
  return std::int32_t(folders_.size());
}

std::int32_t SearchFolders::IndexOfFolderOf(const Atlas::FS_Locator& file) {
  Atlas::FS_Locator folder = file;
  folder.RemoveLeaf();
  // The kind copied from the file is cleared, so that the folder is not listed with a file's type.
  folder.SetKind(0);
  return IndexOf(folder);
}

// Folders are tried in list order, so the collected search paths win over folders added later from
// the user's answers. The filter is asked only about files that exist, as it may have to open
// them.
std::int32_t SearchFolders::FindName(const FWString& name,
                                     const std::function<bool(const Atlas::FS_Locator&)>& accepts) const {
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    Atlas::FS_Locator file = folders_[i];
    file.Append(name);
    if (Atlas::FS_FileExists(file) && (!accepts || accepts(file))) return std::int32_t(i + 1);
  }
  return 0;
}

// The index must come from this list and be at least 1; with 0 the subtraction wraps and at()
// throws. The caller's kind is put on last, because the path is built from a folder.
Atlas::FS_Locator SearchFolders::FileIn(std::int32_t index, const FWString& name, std::uint32_t kind) const {
  Atlas::FS_Locator file = folders_.at(std::size_t(index - 1));
  file.Append(name);
  file.SetKind(kind);
  return file;
}

void ResolvedNames::Add(const FWString& name, std::int32_t folderIndex, const Atlas::FS_Locator& reference) {
  Record r;
  r.name = name;
  r.folderIndex = folderIndex;
  r.reference = reference;
  records_.push_back(std::move(r));
}

// Matches more loosely than the decisions do, through SameIgnoringCase, so a skip or removal also
// covers a reference spelled with other capitals.
const ResolvedNames::Record* ResolvedNames::Find(const Atlas::FS_Locator& reference) const {
  for (auto r = records_.rbegin(); r != records_.rend(); ++r)
    if (SameIgnoringCase(r->reference, reference)) return &*r;
  return nullptr;
}

// The steps run from cheapest to most intrusive, and the locator is written only when a folder
// supplies the file. On kMissingAsk it is still the reference as given.
MissingFileResult FindMissingFile(Atlas::FS_Locator& locator, const ResolvedNames& names,
                                  const SearchFolders& folders) {
  if (locator.IsEmpty()) return kMissingKeep;
  if (Atlas::FS_FileExists(locator)) return kMissingFound;
  // Looked up before the folders are searched, so a file the user skipped is not brought back by a
  // folder added afterwards.
  if (const ResolvedNames::Record* known = names.Find(locator)) {
    // Index 0 (skipped) and -1 (removed) both fail this range test and leave the locator alone;
    // the return then tells them apart, -1 giving kMissingRemove and 0 giving kMissingKeep.
    if (known->folderIndex >= 1 && known->folderIndex <= folders.Count())
      locator = folders.FileIn(known->folderIndex, known->name, locator.Kind());
    return known->folderIndex == -1 ? kMissingRemove : kMissingKeep;
  }
  const FWDynamicString name = MissingFile_SearchName(locator);
  if (name.Length() == 0) return kMissingAsk;
  const std::int32_t index = folders.FindName(name);
  if (index == 0) return kMissingAsk;
  locator = folders.FileIn(index, name, locator.Kind());
  return kMissingFound;
}

// Clears the filter and both "all" flags, so SetAccepted has to come after this call, and a "skip
// all" given for models does not silence the sounds. The decisions are kept.
void MissingFileCheck::BeginPass(std::int32_t searchKind, const Atlas::FS_Locator& project, const Prompt& prompt) {
  prompt_ = prompt;
  accepts_ = nullptr;
  refusedAlert_ = 0;
  skipAll_ = removeAll_ = false;
  UseFolders(searchKind, project);
}

void MissingFileCheck::UseFolders(std::int32_t searchKind, const Atlas::FS_Locator& project) {
  // With the same kind and project the list stays, including folders learned from the user.
  // Otherwise the names must go with it, since their records hold indices into the old list;
  // decisions hold whole locators and survive.
  if (searchKind != searchKind_ || !project.Equals(project_)) {
    project_ = project;
    names_.Clear();
    std::vector<Atlas::FS_Locator> folders;
    SearchPaths_CollectFolders(SearchPaths_Global(), searchKind, project.IsEmpty() ? nullptr : &project, folders);
    folders_.Set(std::move(folders));
    searchKind_ = searchKind;
  }
}

MissingFileCheck::PassScope::PassScope(MissingFileCheck& check)
    : check_(check),
      searchKind_(check.searchKind_),
      project_(check.project_),
      prompt_(check.prompt_),
      accepts_(check.accepts_),
      refusedAlert_(check.refusedAlert_),
      skipAll_(check.skipAll_),
      removeAll_(check.removeAll_) {}

// A kind of -1 means no pass had begun, so there are no folders to go back to. The folders are
// collected anew if the inner check changed them, which drops the ones learned before. Decisions
// and the changed flag are left as the inner check made them, because they belong to the whole
// check.
MissingFileCheck::PassScope::~PassScope() {
  if (searchKind_ >= 0) check_.UseFolders(searchKind_, project_);
  check_.prompt_ = prompt_;
  check_.accepts_ = std::move(accepts_);
  check_.refusedAlert_ = refusedAlert_;
  check_.skipAll_ = skipAll_;
  check_.removeAll_ = removeAll_;
}

void MissingFileCheck::SetAccepted(std::function<bool(const Atlas::FS_Locator&)> accepts,
                                   std::int16_t refusedAlert) {
  accepts_ = std::move(accepts);
  refusedAlert_ = refusedAlert;
}

// Records an answer so that later references can be settled without the dialog. It does not set
// the changed flag; Resolve does that.
void MissingFileCheck::Apply(std::int32_t result, const Atlas::FS_Locator& reference,
                             const Atlas::FS_Locator& located, std::uint8_t sequence) {
  const FWDynamicString name = reference.IsEmpty() ? FWDynamicString() : reference.Leaf();
  switch (result) {
    case kVerifyLocated:
      // The chosen file's folder joins the search. If the user finds a.tif in a new folder, b.tif
      // from the same place is then found by name with no further question.
      folders_.IndexOfFolderOf(located);
      decisions_.Add(reference, located, kDecisionReplaced, sequence);
      return;
    case kVerifySkip:
      names_.Add(name, 0, reference);
      decisions_.Add(reference, kDecisionMissing, sequence);
      return;
    case kVerifySkipAll:
      // No name is recorded, as the flag answers for the rest of the pass.
      decisions_.Add(reference, kDecisionMissing, sequence);
      skipAll_ = true;
      return;
    case kVerifyRemove:
    case kVerifyRemoveAll:
      names_.Add(name, -1, reference);
      decisions_.Add(reference, kDecisionRemove, sequence);
      if (result == kVerifyRemoveAll) removeAll_ = true;
      return;
    // A cancel ends here, as does any unknown result. Nothing is recorded for the reference.
    default: throw User_KeyCancelX();
  }
}

// On kKeep the reference may have been rewritten to the new place, so callers compare it with
// their copy or store it back. On kRemove it is the caller's task to take the reference out.
MissingFileCheck::Outcome MissingFileCheck::Resolve(Atlas::FS_Locator& reference, bool isSequence) {
  const std::uint8_t sequence = isSequence ? 1 : 0;
  // The changed flag needs no update here: it was set, if due, when the decision was first
  // recorded.
  if (const FileDecisions::Record* known = decisions_.Find(reference, sequence)) {
    if (known->decision == kDecisionReplaced) reference = known->replacement;
    return known->decision == kDecisionRemove ? kRemove : kKeep;
  }
  // Decisions are filed under the reference as read, so a copy is kept while the others are
  // rewritten.
  const Atlas::FS_Locator original = reference;
  Atlas::FS_Locator found = reference;
  MissingFileResult result = FindMissingFile(found, names_, folders_);
  if (result == kMissingFound && accepts_ && !accepts_(found)) {
    // A file of another kind: one of the name in a search folder may be
    // the right one.
    found = reference;
    result = kMissingAsk;
    const FWDynamicString name = MissingFile_SearchName(reference);
    if (name.Length() > 0) {
      // The filter goes into the search itself. If folder 1 holds a wood.tif of the wrong kind and
      // folder 3 a right one, the result is 3, not a stop at 1.
      const std::int32_t index = folders_.FindName(name, accepts_);
      if (index > 0) {
        found = folders_.FileIn(index, name, reference.Kind());
        result = kMissingFound;
      }
    }
  }
  switch (result) {
    // A file where the reference says is no change to the project: only a
    // new place or a removal is.
    case kMissingFound:
      // A file found in place is recorded as replaced by itself, so its next reference is answered
      // without touching the disk.
      decisions_.Add(original, found, kDecisionReplaced, sequence);
      changed_ = changed_ || !found.Equals(original);
      reference = found;
      return kKeep;
    case kMissingRemove:
      decisions_.Add(original, kDecisionRemove, sequence);
      changed_ = true;
      return kRemove;
    case kMissingKeep:
      decisions_.Add(original, kDecisionKeep, sequence);
      changed_ = changed_ || !found.Equals(original);
      reference = found;
      return kKeep;
    case kMissingAsk: break;
  }
  // Tested only after the search has failed, so "remove all" still keeps files that can be found.
  // Nothing is recorded, as the flag lasts for the pass.
  if (removeAll_) {
    changed_ = true;
    return kRemove;
  }
  if (skipAll_) return kKeep;
  VerifyFileServices* dialog = VerifyFiles::Get();
  if (!dialog) return kKeep;  // nobody to ask: the reference stays as read
  Atlas::FS_Locator located;
  VerifyFileResult answer = kVerifyCancel;
  // Leaves the loop on any answer other than a located file, or on a located file the filter
  // takes. A refused one brings the alert and the same question again.
  for (;;) {
    answer = dialog->VerifyFile(ListText(kPrompts, prompt_.prompt), ListText(kPrompts, prompt_.secondText),
                                prompt_.mode, original, located);
    // A file of another kind never enters the scene: the user is told and
    // asked again.
    if (answer != kVerifyLocated || !accepts_ || accepts_(located)) break;
    FWDynamicString text = ListText(kAlerts, refusedAlert_);
    const FWDynamicString leaf = located.IsEmpty() ? FWDynamicString() : located.Leaf();
    FWSubstituteParams(text, {&leaf});
    ShowAlert(kAlertNote, text);
  }
  // Throws on cancel, so the lines below see only real answers and a cancelled question changes
  // nothing.
  Apply(answer, original, located, sequence);
  if (answer == kVerifyLocated) {
    changed_ = true;
    reference = located;
    return kKeep;
  }
  if (answer != kVerifyRemove && answer != kVerifyRemoveAll) return kKeep;
  changed_ = true;
  return kRemove;
}

namespace {

// Gathers the elements into a list first, because the pass removes some from the scene and could
// not then step on from a removed one.
std::vector<Element*> ModelFileElements() {
  std::vector<Element*> models;
  for (Element* e = Element_FirstOfKind(kKindModelFile); e; e = Element_NextOfKind(e))
    if (ModelFile_HasFileSpec(e)) models.push_back(e);
  return models;
}

std::vector<SoundElement*> Sounds() {
  std::vector<SoundElement*> sounds;
  for (Element* e = Element_FirstOfKind(kKindSound); e; e = Element_NextOfKind(e))
    if (!static_cast<SoundElement*>(e)->file.IsEmpty()) sounds.push_back(static_cast<SoundElement*>(e));
  return sounds;
}

void CheckModelFiles(MissingFileCheck& check, const Atlas::FS_Locator& project) {
  check.BeginPass(kSearchObjects, project, {4, 11, 1});
  // A file at the name that is no object file (replaced, cut, a pipe) is
  // put to the user as a missing one is: the project cannot open with it.
  check.SetAccepted(IsObjectFile, kAlertNoObjectFile);
  for (Element* model : ModelFileElements()) {
    // The remaining elements keep their references as read.
    if (check.SkipAll()) return;
    Atlas::FS_Locator file;
    ModelFile_GetFileSpec(model, &file);
    const Atlas::FS_Locator before = file;
    if (check.Resolve(file) == MissingFileCheck::kRemove) {
      Element_RemoveFromScene(model, false);
      continue;
    }
    // The element is renamed only when its file moved, so a name the user gave it survives a check
    // that finds the file in place.
    if (!file.Equals(before)) {
      ModelFile_SetFileSpec(model, &file);
      Element_SetName(model, file.Leaf());
    }
  }
}

void CheckSounds(MissingFileCheck& check, const Atlas::FS_Locator& project) {
  // No filter follows, so any file that exists under the name is taken as the sound.
  check.BeginPass(kSearchSounds, project, {7, 0, 3});
  for (SoundElement* sound : Sounds()) {
    if (check.SkipAll()) return;
    Atlas::FS_Locator file = sound->file;
    if (check.Resolve(file) == MissingFileCheck::kRemove) Element_RemoveFromScene(sound, false);
    else sound->file = file;
  }
}

// Collected up front for the same reason as the models: the pass frees instances, and the next one
// cannot be read from freed memory.
std::vector<PlugInInstance*> PlugIns() {
  std::vector<PlugInInstance*> instances;
  for (PlugInInstance* p = PlugInFirstInstance(); p; p = PlugInNextInstance(p))
    if (!p->location.IsEmpty()) instances.push_back(p);
  return instances;
}

// The chooser the dialog offers for the plug-in's file type.
std::int32_t PlugInDialogMode(const Atlas::FS_Locator& file) {
  if (file.Kind() == Atlas::MakeFourCC("TWPF")) return 7;
  if (file.Kind() == Atlas::MakeFourCC("TWPM")) return 6;
  return 5;
}

void CheckPlugIns(MissingFileCheck& check, const Atlas::FS_Locator& project) {
  check.BeginPass(kSearchPlugIns, project, {8, 12, 5});
  check.SetAccepted(MissingFile_IsPlugInLibrary, 185);
  for (PlugInInstance* instance : PlugIns()) {
    if (check.SkipAll()) return;
    // The mode passed to BeginPass is only a start value; the dialog has to suit each instance's
    // own file type.
    check.SetDialogMode(PlugInDialogMode(instance->location));
    Atlas::FS_Locator file = instance->location;
    if (check.Resolve(file) == MissingFileCheck::kRemove) {
      // The element lets go of the instance, and the list drops it, before it is freed, so neither
      // keeps a dangling pointer. An element that already holds another instance is left alone.
      if (instance->element && Element_GetPlugInInstance(instance->element) == instance)
        Element_SetPlugInInstance(instance->element, nullptr);
      PlugInListRemove(instance);
      // Its library is not there to be told.
      PlugInInstanceFree(instance, false);
      continue;
    }
    if (!file.Equals(instance->location)) {
      // The new place is stored first, since the rebind is given nothing but the instance.
      instance->location = file;
      PlugInRebindLibrary(instance);
    }
    // Set for skipped files too, but not for instances left over after "skip all".
    instance->stateFlags |= kPlugInChecked;
  }
}

}  // namespace

namespace {

MissingFileCheck* gActiveCheck = nullptr;

// Restores the earlier pointer instead of null, so a nested check hands back to the outer one. As
// a destructor it also runs when a pass throws.
class ActiveCheckScope {
 public:
  explicit ActiveCheckScope(MissingFileCheck& check) : previous_(gActiveCheck) { gActiveCheck = &check; }
  ~ActiveCheckScope() { gActiveCheck = previous_; }

 private:
  MissingFileCheck* previous_;
};

}  // namespace

// The check lives on the stack of CheckProjectFiles, so the pointer must not be kept beyond that
// call.
MissingFileCheck* MissingFiles_ActiveCheck() { return gActiveCheck; }

// Builds the same lists as the passes, so it walks the scene on each call. Two sounds that share a
// file count as two.
std::int32_t CountProjectFileReferences() {
  return std::int32_t(ModelFileElements().size() + Sounds().size() + PlugIns().size()) + CountMorphTargetFiles() +
         CountMapFiles() + CountCameraImageFiles() + CountLightingStageImages() + CountLayerShaderFiles() + CountPhotonMapFiles();
}

// The check object is local, so answers are forgotten when it returns and a second call may ask
// again. A throw in one pass skips the passes after it, and completed stays false.
bool CheckProjectFiles(const Atlas::FS_Locator& project) {
  MissingFileCheck check;
  ActiveCheckScope active(check);
  bool completed = false;
  try {
    CheckModelFiles(check, project);
    CheckMorphTargetFiles(check, project);
    CheckSceneMapFiles(check, project);
    CheckGroupMapEntryFiles(check, project);
    CheckCameraImageFiles(check, project);
    CheckLightingStageImages(check, project);
    CheckSounds(check, project);
    CheckPlugIns(check, project);
    CheckLayerShaderFiles(check, project);
    CheckPhotonMapFiles(check, project);
    completed = true;
  } catch (...) {
  }
  // A reference that took a new place or went, also in a check cut short,
  // is an edit that Save is to keep: the project counts one more change.
  if (check.Changed()) Element_PostChange(kChangeUndoStepClosed, nullptr, 0x7FFFFFFF);
  return completed;
}
