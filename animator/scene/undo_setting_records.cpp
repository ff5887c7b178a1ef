/*
 * Writes undo records for settings that belong to the whole program rather than to one object.
 * Each writer frames its record with UndoRecordWriter: the constructor puts the kind into the open
 * step, a service or object adds the body, and Finish adds the trailer. Without an open step the
 * writer is inactive and nothing is recorded. The environment, light set and CL set writers open a
 * step themselves when none is open; the others rely on the caller's step.
 */
#include "animator/scene/undo_setting_records.h"

#include "animator/scene/cl_set_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/environment_palette_services.h"
#include "animator/scene/ibl_light_set.h"
#include "animator/scene/rigid_body_sessions.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"

namespace {

// Returns a reference to the static pointer, so the setter assigns through it. It is null until
// something is registered, and the object is not owned here.
UndoSerializable*& LayerSets() {
  static UndoSerializable* sets = nullptr;
  return sets;
}

UndoSerializable*& GlowLayers() {
  static UndoSerializable* layers = nullptr;
  return layers;
}

// If Serialize throws, Finish is not reached and the record's destructor rewinds the stream to the
// record's start.
void WriteWhole(std::uint16_t kind, UndoSerializable& whole) {
  UndoRecordWriter record(kind);
  if (!record.Active()) return;
  whole.Serialize(record.Stream(), true);
  record.Finish();
}

// Runs write inside the open step, or inside a step of its own.
template <class Write>
void InOwnStep(Write write) {
  // Taken before the begin, because afterwards Undo_IsRecording no longer tells whose step it is.
  // A caller's step must stay open for its later records.
  const bool ownStep = !Undo_IsRecording();
  if (ownStep) Undo_BeginStep();
  write();
  if (ownStep) Undo_EndStep();
}

}  // namespace

void Undo_RecordOffsetKeySettings() {
  UndoTransferServices* transfers = UndoTransfers::Get();
  // Tested before the writer exists: constructing one in an open step sets wroteRecords, and a
  // rewind does not clear that.
  if (!transfers) return;
  UndoRecordWriter record(kUndoOffsetKeySettings);
  if (!record.Active()) return;
  transfers->TransferOffsetKeySettings(record.Stream(), 1);
  record.Finish();
}

void Undo_RecordShockwaveSettings() {
  UndoTransferServices* transfers = UndoTransfers::Get();
  if (!transfers) return;
  UndoRecordWriter record(kUndoShockwaveSettings);
  if (!record.Active()) return;
  transfers->TransferShockwaveSettings(record.Stream(), 1);
  record.Finish();
}

void Undo_RecordRadiositySettings() {
  UndoTransferServices* transfers = UndoTransfers::Get();
  if (!transfers) return;
  UndoRecordWriter record(kUndoRadiositySettings);
  if (!record.Active()) return;
  transfers->TransferRadiositySettings(record.Stream(), 1);
  record.Finish();
}

void Undo_RecordRigidBodySession(std::int32_t index) {
  RigidBodySessionServices* sessions = RigidBodySessions::Get();
  // With 3 sessions, indices 0 to 2 pass and 3 writes nothing.
  if (!sessions || index < 0 || index >= sessions->RigidBodySessionCount()) return;
  UndoRecordWriter record(kUndoRigidBodySession);
  if (!record.Active()) return;
  Atlas::Strm_Write32Native(record.Stream(), std::uint32_t(index));
  sessions->TransferRigidBodySession(record.Stream(), index, 1);
  record.Finish();
}

void Undo_RecordRigidBodySessions() {
  RigidBodySessionServices* sessions = RigidBodySessions::Get();
  if (!sessions) return;
  UndoRecordWriter record(kUndoRigidBodySessions);
  if (!record.Active()) return;
  sessions->TransferRigidBodySessions(record.Stream(), 1);
  record.Finish();
}

void Undo_RecordEnvironmentElement() {
  EnvironmentPaletteServices* palette = EnvironmentPalette::Get();
  if (!palette) return;
  InOwnStep([&] {
    UndoRecordWriter record(kUndoEnvironmentElement);
    if (!record.Active()) return;
    Element* shown = palette->EnvironmentElement();
    // As a step's first record, the kind is at 4, this word at 6 and the trailer at 10, giving a
    // step length of 14.
    Atlas::Strm_Write32Native(record.Stream(), std::uint32_t(shown ? Element_IndexInGlobalList(shown) : 0));
    record.Finish();
  });
}

void Undo_RecordIBLLightSet() {
  InOwnStep([&] {
    UndoRecordWriter record(kUndoIBLLightSet);
    if (!record.Active()) return;
    Atlas::Strm_Write32Native(record.Stream(), std::uint32_t(IBLLightSetPosition()));
    record.Finish();
  });
}

void Undo_RecordCLSet(Atlas::ObjectNode* camera, Atlas::ObjectNode* group, Atlas::ObjectNode* map) {
  CLSetServices* set = CLSets::Get();
  // Collecting comes before InOwnStep, so an empty result opens no step.
  if (!set || !set->CLSet_CollectForUndo(camera, group, map)) return;
  InOwnStep([&] {
    UndoRecordWriter record(kUndoCLSet);
    // Still inactive here when there is no ring or a replay is running, since Undo_BeginStep then
    // opens nothing.
    if (!record.Active()) {
      // The set's prepared entries are written or dropped, never kept for
      // a later record.
      Atlas::Strm_MemoryStream discard;
      set->CLSet_WriteUndoEntries(discard);
      return;
    }
    set->CLSet_WriteUndoEntries(record.Stream());
    record.Finish();
  });
}

void Undo_SetLayerSets(UndoSerializable* layerSets) { LayerSets() = layerSets; }
UndoSerializable* Undo_LayerSets() { return LayerSets(); }

// Writes the object passed in, not the registered one.
void Undo_WriteLayerSets(UndoSerializable& layerSets) { WriteWhole(kUndoLayerSets, layerSets); }

void Undo_SetGlowLayers(UndoSerializable* glowLayers) { GlowLayers() = glowLayers; }
UndoSerializable* Undo_GlowLayers() { return GlowLayers(); }
void Undo_WriteGlowLayers(UndoSerializable& glowLayers) { WriteWhole(kUndoGlowLayers, glowLayers); }
