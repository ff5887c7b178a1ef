/*
 * Applies the user's changes to the radiosity record. An edit works on a copy, and most pass
 * through EditWith, which drops the copy unless the edit reports a real change. RadiosityStoreEdit
 * is the common end: it records the old settings for undo, writes the new ones and posts the
 * change notices. The folder and solution file edits call it directly, as they also have files to
 * move or a solution to read.
 */
#include "animator/interchange/radiosity/radiosity_edits.h"

#include <algorithm>
#include <cmath>

#include "animator/feedback/user_feedback_services.h"
#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/interchange/radiosity/radiosity_reader.h"
#include "animator/interchange/radiosity/radiosity_texts.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/undo_setting_records.h"
#include "base/files/fs_actions.h"

namespace {

RadiositySettings Copy() {
  RadiositySettings copy;
  GetRadiositySettingsCopy(copy);
  return copy;
}

std::string Text(std::int16_t item) { return RadiosityText(kRadiosityDialogList, item).CString(); }

std::string WithParams(std::string text, const std::string& p0, const std::string& p1) {
  FWDynamicString out(text.c_str());
  out.SubstituteParam(FWDynamicString(p0.c_str()), 0);
  out.SubstituteParam(FWDynamicString(p1.c_str()), 1);
  return out.CString();
}

// The edit changes the copy it is given and returns whether anything differs. On false nothing is
// stored, so no empty undo step appears and no notice is sent.
template <class Edit>
bool EditWith(bool redrawViews, Edit&& edit) {
  RadiositySettings copy = Copy();
  if (!edit(copy)) return false;
  RadiosityStoreEdit(copy, redrawViews);
  return true;
}

}  // namespace

void RadiosityStoreEdit(const RadiositySettings& copy, bool redrawViews) {
  {
    // The block ends the life of the step before the notices go out.
    SceneUndoStep step;
    // Must come before the settings are replaced, or undo would record the new values as the old
    // ones.
    Undo_RecordRadiositySettings();
    SetRadiositySettings(copy);
  }
  if (redrawViews) Element_PostChange(9, nullptr, 0x7ffff000u);
  Element_PostChange(1, nullptr, 0x7fffff00u);
}

bool RadiosityEditWholeOption(std::int32_t RadiositySolutionOptions::*field, double entered) {
  if (!std::isfinite(entered)) return false;
  // Negative entries become 0, fractions are dropped and the top is 32760: -3 gives 0, 12.9 gives
  // 12, 50000 gives 32760. Infinities and NaN are refused above, as NaN has no integer value to
  // convert to.
  const std::int32_t value = std::int32_t(std::clamp(std::floor(std::max(entered, 0.0)), 0.0, 32760.0));
  return EditWith(false, [&](RadiositySettings& r) {
    if (r.options.*field == value) return false;
    r.options.*field = value;
    return true;
  });
}

// Negative entries become 0, but there is no upper limit and the fraction is kept.
bool RadiosityEditRealOption(double RadiositySolutionOptions::*field, double entered) {
  if (!std::isfinite(entered)) return false;
  const double value = std::max(entered, 0.0);
  return EditWith(false, [&](RadiositySettings& r) {
    if (r.options.*field == value) return false;
    r.options.*field = value;
    return true;
  });
}

bool RadiosityEditReloadInterval(double entered) {
  if (!std::isfinite(entered)) return false;
  // Narrowed before the comparison, so the value compared is the value stored. The double 0.1
  // differs from its float form and would count as a change each time it was entered.
  const float value = float(std::max(entered, 0.0));
  return EditWith(false, [&](RadiositySettings& r) {
    if (r.reloadInterval == value) return false;
    r.reloadInterval = value;
    return true;
  });
}

bool RadiosityEditReloadMode(std::int32_t mode) {
  return EditWith(false, [&](RadiositySettings& r) {
    if (r.reloadMode == mode) return false;
    r.reloadMode = mode;
    return true;
  });
}

bool RadiosityEditResultName(const std::string& name) {
  return EditWith(false, [&](RadiositySettings& r) {
    if (name == r.resultName.CString()) return false;
    r.resultName.Set(name.c_str());
    return true;
  });
}

bool RadiosityEditEnabled(bool on) {
  return EditWith(true, [&](RadiositySettings& r) {
    if (RadiosityIsEnabled(&r) == on) return false;
    RadiositySetEnabled(&r, on);
    return true;
  });
}

bool RadiosityEditLightsSolved(bool on) {
  return EditWith(true, [&](RadiositySettings& r) {
    if (RadiosityLightsSolved(&r) == on) return false;
    RadiositySetLightsSolved(&r, on);
    return true;
  });
}

bool RadiosityEditAddLights(const std::vector<Element*>& selection) {
  return EditWith(false, [&](RadiositySettings& r) {
    bool added = false;
    // The call stands left of the || so that it runs for each element; the other way round, the
    // loop would stop adding after the first success.
    for (Element* e : selection) added = RadiosityAddLight(&r, e) || added;
    return added;
  });
}

bool RadiosityEditAddGroups(const std::vector<Element*>& selection) {
  return EditWith(false, [&](RadiositySettings& r) {
    bool added = false;
    for (Element* e : selection)
      if (e && e->kind == kKindGroup) added = RadiosityAddObject(&r, e) || added;
    return added;
  });
}

// Keeps the entries whose index is not listed, so repeated or outlying rows do no harm: rows 1, 1
// and 9 of three lights leave lights 0 and 2.
bool RadiosityEditRemoveLights(const std::vector<std::size_t>& rows) {
  return EditWith(false, [&](RadiositySettings& r) {
    std::vector<RadiosityLightEntry> kept;
    for (std::size_t i = 0; i < r.lights.size(); ++i)
      if (std::find(rows.begin(), rows.end(), i) == rows.end()) kept.push_back(r.lights[i]);
    if (kept.size() == r.lights.size()) return false;
    r.lights = std::move(kept);
    return true;
  });
}

bool RadiosityEditRemoveObjects(const std::vector<std::size_t>& rows) {
  return EditWith(true, [&](RadiositySettings& r) {
    // Rows are turned into elements before anything is removed, because each removal can shift the
    // later indices.
    std::vector<const Element*> removed;
    for (std::size_t row : rows)
      if (row < r.objects.size()) removed.push_back(r.objects[row].element);
    bool any = false;
    for (const Element* e : removed) any = RadiosityRemoveObject(&r, e) || any;
    return any;
  });
}

// An existing result file follows the folder setting. If the new place already has a file, the
// user is asked first; on No, or with no feedback service, both files stay where they are, but the
// new folder is still stored.
void RadiosityEditOutputFolder(const Atlas::FS_Locator& folder) {
  RadiositySettings copy = Copy();
  Atlas::FS_Locator from, to;
  RadiosityOutputLocation(&copy, &from);
  RadiositySettings moved = copy;
  moved.outputFolder = folder;
  RadiosityOutputLocation(&moved, &to);
  if (Atlas::FS_FileExists(from)) {
    // When both places are the same, the copy and delete below would remove the only file.
    if (!from.Equals(to)) {
      bool move = true;
      if (Atlas::FS_FileExists(to)) {
        FWDynamicString question = RadiosityText(kRadiosityQuestionList, 30);
        question.SubstituteParam(to.Leaf(), 0);
        UserFeedbackServices* feedback = UserFeedback::Get();
        move = feedback && feedback->AskYesNo(question);
        if (move) Atlas::FS_DeleteFile(to);
      }
      if (move) {
        Atlas::FS_CopyFile(from, to);
        Atlas::FS_DeleteFile(from);
      }
    }
  } else {
    // The files of the old places go; one at the new place is not touched.
    RadiosityResetFiles(&copy);
    // Taken again because RadiosityResetFiles was given copy to work on after moved was first made
    // from it.
    moved = copy;
    moved.outputFolder = folder;
  }
  // Done before the store, so its effect on the settings belongs to the same undo step.
  RadiosityUseOutputResult(&moved);
  RadiosityStoreEdit(moved, false);
}

void RadiosityEditSolutionFile(const Atlas::FS_Locator& file) {
  if (file.IsEmpty()) return;
  RadiositySettings copy = Copy();
  copy.resultName = FWStr<255>(file.Leaf());
  copy.outputFolder = file;
  copy.outputFolder.RemoveLeaf();
  RadiosityStoreEdit(copy, false);
  // Comes after the store, since it works on the live record and needs the new name and folder
  // there.
  RadiosityReloadAfterProjectRead(&GetRadiositySettings());
}

std::string RadiosityStatusText(const RadiositySettings& r) {
  if (r.resultFile.IsEmpty() || !Atlas::FS_FileExists(r.resultFile)) return Text(2);
  const bool newer = RadiosityNewSolutionAvailable(&r);
  // A newer solution on disk is announced under the next number: with solution 4 loaded, the text
  // says 5.
  const std::string id = std::to_string(newer ? r.solutionId + 1 : r.solutionId);
  if (!r.solutionTitle.empty()) return WithParams(Text(newer ? 5 : 6), id, r.solutionTitle);
  return WithParams(Text(newer ? 3 : 4), id, "");
}
