/*
 * Connects the radiosity functions to the rest of the animator through small adapter classes that
 * pass the one global settings record along. Radiosity_Install puts the adapters into their slots
 * and registers the idle process. The functions after it answer project events such as reading,
 * saving, a new scene or a removed element by changing that same record. A merge needs a fixed
 * order: the record is set aside before the read, then either joined or restored, and both of
 * these empty the kept copy.
 */
#include "animator/interchange/radiosity/radiosity_install.h"

#include <optional>

#include "animator/files/radiosity_settings.h"
#include "animator/interchange/radiosity/radiosity_dialog.h"
#include "animator/handoff/radiosity_dialog_services.h"
#include "animator/handoff/radiosity_import_services.h"
#include "animator/handoff/radiosity_render_services.h"
#include "animator/handoff/radiosity_scene_services.h"
#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/interchange/radiosity/radiosity_reader.h"
#include "animator/interchange/radiosity/radiosity_scene_writer.h"
#include "animator/scene/group_element.h"
#include "animator/scene/radiosity_services.h"
#include "animator/scene/undo_setting_records.h"
#include "framework/idle.h"

namespace {

RadiositySettings* Global() { return &GetRadiositySettings(); }

class SceneAnswers : public RadiosityServices {
 public:
  bool RadiosityElementSolved(const Element* e) override { return ::RadiosityElementSolved(Global(), e); }
  bool RadiosityElementTessellated(const Element* e) override { return ::RadiosityElementTessellated(Global(), e); }
  // An element without a group record gives null before the solution is asked.
  GroupDisplayMesh* RadiosityDisplayMesh(const Element* group) override {
    const GroupElement* g = Group_Record(group);
    return g ? ::RadiosityDisplayMesh(Global(), group, g->mesh) : nullptr;
  }
  bool RadiosityElementSolvedForLights(const Element* e) override {
    return ::RadiosityElementSolvedForLights(Global(), e);
  }
};

class RenderAnswers : public RadiosityRenderServices {
 public:
  bool RadiosityHasData() override { return ::RadiosityHasData(Global()); }
  bool RadiosityElementSolved(const Element* e) override { return ::RadiosityElementSolved(Global(), e); }
  bool RadiosityElementTessellated(const Element* e) override { return ::RadiosityElementTessellated(Global(), e); }
  bool RadiosityElementSolvedForLights(const Element* e) override {
    return ::RadiosityElementSolvedForLights(Global(), e);
  }
  bool RadiosityLocateResult(bool preferOutput) override { return ::RadiosityLocateResult(Global(), preferOutput); }
  std::int32_t RadiosityElementResult(const Element* e, Atlas::FS_Locator* file) override {
    return ::RadiosityElementResult(Global(), e, file);
  }
};

class ImportAnswers : public RadiosityImportServices {
 public:
  bool RadiosityReaderBusy() override { return RadiosityReaderState(Global()) != kReaderIdle; }
  void RadiosityReadStep() override { ::RadiosityReadStep(Global()); }
  void RadiosityRefreshSolutionId() override { ::RadiosityRefreshSolutionId(Global()); }
  bool RadiosityLocateResult(bool preferOutput) override { return ::RadiosityLocateResult(Global(), preferOutput); }
};

class OutputAnswers : public RadiosityOutputServices {
 public:
  void RadiosityCloseOutput() override { ::RadiosityCloseOutput(Global(), false); }
  void RadiosityLoadSolution() override {
    RadiositySettings* r = Global();
    // Set before the call, so the load starts from the parse state whatever state the reader was
    // left in.
    RadiosityReaderOf(r).state = kReaderParse;
    ::RadiosityLoadSolution(r);
  }
};

class SceneWriter : public RadiositySceneServices {
 public:
  bool RadiosityWriteScene(RadiositySettings& settings, const Atlas::FS_Locator& file) override {
    return ::RadiosityWriteScene(settings, file);
  }
};

class DialogShow : public RadiosityDialogServices {
 public:
  // The leading :: is needed: without it the call would find this member itself and never end.
  void RadiosityDialogUpdate() override { ::RadiosityDialogUpdate(); }
};

// The automatic read-back, at idle time.
class IdleReload : public FWIdleProcess {
 public:
  void DoIdle() override { RadiosityIdleReload(Global()); }
};

// Install and teardown must reach the same object, so that what was registered is what gets
// unregistered.
IdleReload& TheIdleReload() {
  static IdleReload idle;
  return idle;
}

}  // namespace

// The adapters are static so that the addresses given to the slots stay valid after the return.
void Radiosity_Install() {
  static SceneAnswers scene;
  static RenderAnswers render;
  static ImportAnswers import;
  static OutputAnswers output;
  static SceneWriter writer;
  static DialogShow dialog;
  RadiosityDialogs::Install(&dialog);
  Radiosity::Install(&scene);
  RadiosityRender::Install(&render);
  RadiosityImport::Install(&import);
  RadiosityOutput::Install(&output);
  RadiosityScene::Install(&writer);
  // The check keeps a repeated install from registering the process twice.
  if (!TheIdleReload().IsRegistered()) TheIdleReload().Register();
}


// Binding comes first because it deletes a solution left at the temp place and points the result
// file at the output place before the reload starts.
void RadiosityAfterProjectRead() {
  RadiositySettings* r = Global();
  RadiosityBindElements(r);
  RadiosityReloadAfterProjectRead(r);
  RadiosityDialogApply();
}

void RadiosityAfterProjectWritten(const Atlas::FS_Locator& project) {
  RadiositySettings* r = Global();
  // Must precede the move: without an output folder, the output place is worked out from this
  // path.
  r->projectPlace = project;
  try {
    RadiosityMoveResultOnSave(r);
  } catch (const std::exception&) {
    // The project is saved; its solution stays where it was and is found
    // there through the result file.
    return;
  }
  // Left until the copy is done, since resultFile names the source of that copy. After a failure
  // the early return keeps it on the existing solution.
  RadiosityUseOutputResult(r);
}

bool RadiosityStartUp() {
  RadiosityDialogCreate();
  return true;
}

void RadiosityTeardown() {
  RadiosityDialogClose();
  TheIdleReload().Unregister();
}

// Clearing the lists also resets the options and file places, so no separate init is needed.
void RadiosityNewScene() {
  RadiosityClearLists(Global());
  RadiosityDialogApply();
}

void RadiosityForgetElement(Element* element, bool recordUndo) {
  RadiositySettings* r = Global();
  if (!RadiosityElementListed(r, element)) return;
  // Recorded before the removal, while the lists still hold the element. An unlisted element has
  // returned already and leaves no undo step.
  if (recordUndo) Undo_RecordRadiositySettings();
  RadiosityElementRemoved(r, element);
}

void RadiosityElementDeleted(const Element* element) {
  RadiositySettings* r = Global();
  // The check matters beyond the lists: the removal also closes the reader's output, which an
  // unlisted element should not cause.
  if (RadiosityElementListed(r, element)) RadiosityElementRemoved(r, element);
}

namespace {

// An empty optional means that no merge is pending; join and restore then do nothing.
std::optional<RadiositySettings>& KeptForMerge() {
  static std::optional<RadiositySettings> kept;
  return kept;
}

}  // namespace

void RadiositySetAsideForMerge() { KeptForMerge() = *Global(); }

void RadiosityJoinAfterMerge() {
  if (!KeptForMerge()) return;
  // Copied out first, because the kept record is about to overwrite the global one.
  const RadiositySettings merged = *Global();
  *Global() = std::move(*KeptForMerge());
  // An optional that was moved from still counts as filled; without the reset a later call would
  // put the emptied record over the live one.
  KeptForMerge().reset();
  RadiositySettings* r = Global();
  // Adding refuses null and already listed elements, so kept lights A, B and merged B, C give A,
  // B, C with the flag of B unchanged. A successful add appends, which is why back() is the new
  // entry.
  for (const RadiosityLightEntry& e : merged.lights)
    if (RadiosityAddLight(r, e.element)) r->lights.back().exported = e.exported;
  // Object ids are not taken over but drawn from the kept record's counter: if that stands at 7,
  // the first object added gets 8.
  for (const RadiosityObjectEntry& e : merged.objects)
    if (RadiosityAddObject(r, e.element)) {
      r->objects.back().exported = e.exported;
      r->objects.back().keepOwnGeometry = e.keepOwnGeometry;
    }
  RadiosityDialogApply();
}

// Whatever the failed read put into the record is dropped.
void RadiosityRestoreAfterFailedMerge() {
  if (!KeptForMerge()) return;
  *Global() = std::move(*KeptForMerge());
  KeptForMerge().reset();
  RadiosityDialogApply();
}
