#pragma once
// Undo records of program-wide settings: the key-offset dialog (kind 41),
// the render layer sets (42), the glow layers (46), the Shockwave 3D export (43), the radiosity
// export (44), the rigid-body
// sessions (50, 51), the element of the environment palette (60), the IBL
// light set (61) and the CLSet (70).
#include <cstdint>

struct Element;
class UndoSerializable;
namespace Atlas {
struct ObjectNode;
}

void Undo_RecordOffsetKeySettings();
void Undo_RecordShockwaveSettings();
void Undo_RecordRadiositySettings();
// Nothing when no session has the index.
void Undo_RecordRigidBodySession(std::int32_t index);
void Undo_RecordRigidBodySessions();
// Both open and close a step of their own when none is open; the CLSet is
// recorded only when it has entries to record for the keys.
void Undo_RecordEnvironmentElement();
void Undo_RecordIBLLightSet();
void Undo_RecordCLSet(Atlas::ObjectNode* camera, Atlas::ObjectNode* group, Atlas::ObjectNode* map);

// The render layer sets that kind 42 records are read back into (null:
// none; such a record cannot be undone).
void Undo_SetLayerSets(UndoSerializable* layerSets);
UndoSerializable* Undo_LayerSets();
void Undo_WriteLayerSets(UndoSerializable& layerSets);

// The project's glow layers that kind 46 records are read back into, in the
// same way.
void Undo_SetGlowLayers(UndoSerializable* glowLayers);
UndoSerializable* Undo_GlowLayers();
void Undo_WriteGlowLayers(UndoSerializable& glowLayers);
