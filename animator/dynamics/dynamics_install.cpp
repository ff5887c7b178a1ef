/*
 * Adapts the rigid-body functions to the service interfaces through which the rest of the program
 * calls them. Four namespace-scope objects do the forwarding, and Dynamics_Install puts their
 * addresses into seven slots, some objects serving two. It also registers the project form with
 * its reader and writer, the resolvers, and the work to run at start-up, reset and teardown. The
 * dialogs are therefore created later by the start-up sequence, not during the install call. The
 * remaining functions pass selection-set deletion and project merging on to the sessions.
 */
#include "animator/dynamics/dynamics_install.h"

#include "animator/dynamics/link_dialog.h"
#include "animator/dynamics/link_apply.h"
#include "animator/dynamics/sessions/bullet_session_commands.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/bullet_simulation.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/files/rigid_body_records.h"
#include "animator/plugin_host/bullet_session_services.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/plugin_host/link_dialog_services.h"
#include "animator/scene/rigid_body_services.h"
#include "animator/scene/rigid_body_sessions.h"
#include "animator/shell/startup_sequence.h"
#include "animator/views/simulation_playback_services.h"
#include "base/files/fs_exceptions.h"
#include "base/fourcc.h"
#include "base/object_list.h"

namespace {

// The `mode` values of the two session transfers below, which treat any other value differently
// from each other.
constexpr int kTransferRead = 0, kTransferWrite = 1;
constexpr std::int16_t kElementDialogsStep = 11;

class Bodies final : public RigidBodyServices, public RigidBodyRecordServices {
 public:
  // Paired with RigidBodyProperties_Free: the record comes from plain new and must go back through
  // delete.
  RigidBodyProperties* RigidBodyProperties_New() override { return new RigidBodyProperties; }
  void RigidBodyProperties_Copy(const RigidBodyProperties* source, RigidBodyProperties* target) override {
    *target = *source;
  }
  void RigidBodyProperties_Free(RigidBodyProperties* record) override { delete record; }

  // The leading :: matters in these forwarders: without it the name would find the member function
  // itself, not the free function.
  std::int32_t RigidBodyPropertiesSize(const RigidBodyProperties& p) override { return ::RigidBodyPropertiesSize(&p); }
  void RigidBodyPropertiesWrite(Atlas::Strm_Stream& s, const RigidBodyProperties& p) override {
    ::RigidBodyPropertiesWrite(&p, s);
  }
  void RigidBodyPropertiesRead(Atlas::Strm_Stream& s, RigidBodyProperties* p) override {
    ::RigidBodyPropertiesRead(p, s);
  }
  void RigidBodyPropertiesDecodeWithoutSets(RigidBodyProperties* p) override {
    // At this point `exclusion` holds a small number in the pointer's bits, not an address, so it
    // must not be dereferenced before this call. Code 1 becomes the parent marker; any other code,
    // 7 for instance, becomes null because there are no sets to look it up in.
    const std::int32_t code = std::int32_t(reinterpret_cast<std::intptr_t>(p->exclusion));
    p->exclusion = code == 1 ? RigidBodyParentMarker() : nullptr;
  }
  void RigidBodyPropertiesWriteUndo(Atlas::Strm_Stream& s, const RigidBodyProperties& p) override {
    ::RigidBodyPropertiesWriteUndo(&p, s);
  }
  void RigidBodyPropertiesReadUndo(Atlas::Strm_Stream& s, RigidBodyProperties* p) override {
    ::RigidBodyPropertiesReadUndo(p, s);
  }
};

class Sessions final : public RigidBodySessionServices, public RigidBodySessionCommandServices {
 public:
  std::int32_t RigidBodySessionCount() override { return BulletSessionCount(); }
  void TransferRigidBodySession(Atlas::Strm_Stream& s, std::int32_t index, int mode) override {
    if (mode == kTransferWrite) {
      // When there is no session at the index, nothing is written.
      if (const BulletSessionRecord* r = BulletSessionAt(index)) BulletSessionWriteUndo(r, s);
      return;
    }
    // Without a target session, or in a mode that is neither read nor write, the record is still
    // read, into `scratch`, so that the stream moves past it and whatever follows is read from the
    // right place.
    BulletSessionRecord scratch;
    BulletSessionRecord* r = mode == kTransferRead ? BulletSessionAt(index) : nullptr;
    BulletSessionReadUndo(r ? r : &scratch, s);
    if (r) BulletSessionRefreshViews();
  }
  // Unlike the single-session transfer, an unknown mode leaves the stream untouched here.
  void TransferRigidBodySessions(Atlas::Strm_Stream& s, int mode) override {
    if (mode == kTransferWrite) {
      BulletSessionsWriteUndo(s);
    } else if (mode == kTransferRead) {
      BulletSessionsReadUndo(s);
      BulletSessionRefreshViews();
    }
  }

  bool RigidBodySession_HasCurrent() override { return BulletCurrentSession() != nullptr; }
  void RigidBodySession_RunCurrent() override { BulletSessionDialogShowCurrent(); }
  void RigidBodySession_New() override { BulletSessionNew(); }
  void RigidBodySessionManager_Open() override { BulletManageDialogRun(); }
};

// A run: played in a view while the session settings are open, stepped by
// the frame hook.
class Simulation final : public BulletSessionServices, public SimulationPlaybackServices {
 public:
  bool BulletSessionHasElement(const Element* element) override { return ::BulletSessionHasElement(element); }
  // Unqualified, this call would recurse without end, as the member has the same name and
  // parameter.
  bool BulletStepFrame(std::int32_t frame) override { return ::BulletStepFrame(frame); }
  // Playback is taken over while the settings dialog is open, but not once a run is going, so a
  // run in progress does not start another.
  bool SimulationTakesPlayback() override { return BulletSessionDialogOpen() && !BulletSessionRunning(); }
  bool SimulationRun(TWWindowView& view) override { return BulletRunCommand(&view); }
  bool SimulationRunning() override { return BulletSessionRunning(); }
};

// A plug-in's 'SLNK': the moved link point re-derives the pivot as the
// link dialog's offset field does.
class Links final : public LinkDialogServices {
 public:
  void LinkFreeTransformChannels(Element* element) override { LinkQueuePositionChannels(element); }
  void LinkApplyDialog(Element* element) override { ::LinkApplyDialog(element); }
};

// The slots are given the addresses of these objects, and static storage keeps those addresses
// valid until exit.
Bodies gBodies;
Links gLinks;
Sessions gSessions;
Simulation gSimulation;

// The dialog is reset first, before the sessions it may be showing are cleared.
void ResetSessions() {
  BulletSessionDialogReset();
  BulletSessionsClear();
}

bool CreateSessionDialog() {
  BulletSessionDialogCreate();
  return true;
}

bool CreateLinkDialog() {
  LinkDialogCreate();
  LinkDialog_Install();
  return true;
}

// The editor slot is emptied before the dialog is destroyed, so nobody can reach a dead dialog
// through it.
void DestroyLinkDialog() {
  LinkEditor::Install(nullptr);
  LinkDialogDestroy();
}

}  // namespace

void Dynamics_Install() {
  RigidBodies::Install(&gBodies);
  RigidBodyRecords::Install(&gBodies);
  RigidBodySessions::Install(&gSessions);
  RigidBodySessionCommands::Install(&gSessions);
  BulletSession::Install(&gSimulation);
  SimulationPlayback::Install(&gSimulation);
  LinkDialogs::Install(&gLinks);
  // The tag must stay the same as the one Dynamics_Uninstall unregisters. The reader is handed the
  // form's size but not the read context.
  ProjectForms_Register(
      Atlas::MakeFourCC("blst"), [](Atlas::Strm_Stream& s) { BulletSessionsWrite(s); },
      [](Atlas::Strm_Stream& s, std::uint32_t size, const ProjectReadContext&) { BulletSessionsRead(s, size); });
  ProjectResolvers_Register(kResolveRigidBodySessions, BulletSessionsResolveSets);
  ProjectResolvers_Register(kResolveRigidBodyProperties, RigidBodyPropertiesResolveAll);
  // The settings dialog is made with the other element dialogs, once.
  App_AddStartUpWork(kElementDialogsStep, CreateSessionDialog);
  App_AddStartUpWork(kElementDialogsStep, CreateLinkDialog);
  App_AddResetWork(ResetSessions);
  App_AddResetWork(LinkDialogClose);
  App_AddTeardownWork(BulletSessionDialogDestroy);
  App_AddTeardownWork(DestroyLinkDialog);
}

void Dynamics_Uninstall() {
  RigidBodies::Install(nullptr);
  RigidBodyRecords::Install(nullptr);
  RigidBodySessions::Install(nullptr);
  RigidBodySessionCommands::Install(nullptr);
  BulletSession::Install(nullptr);
  SimulationPlayback::Install(nullptr);
  LinkDialogs::Install(nullptr);
  ProjectForms_Unregister(Atlas::MakeFourCC("blst"));
}

// The cast back from void* makes no adjustment, so the caller must pass a pointer that was an
// Atlas::ObjectNode* when it became void*.
void Dynamics_ForgetSelectionSet(void* set) {
  auto* node = static_cast<Atlas::ObjectNode*>(set);
  BulletElementDeleted(node);
  BulletSessionsElementDeleted(node);
}

// Has to run before the other project's sessions are read, since a failed merge is undone from
// this backup.
void Dynamics_SetAsideForMerge() { BulletSessionsSaveBackup(); }
void Dynamics_JoinAfterMerge() { BulletSessionsAfterRead(); }
void Dynamics_RestoreAfterFailedMerge() { BulletSessionsRestoreBackup(); }
