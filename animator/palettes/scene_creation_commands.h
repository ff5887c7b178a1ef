#pragma once
// Menu commands that add an element to the scene or switch a tool mode.
// Each new element is one undo step of its own and gets its layout rows; an
// exception on the way adds nothing.
#include <cstdint>

// A sound element recorded in the sound recorder dialog.
void NewSoundRecordingCommand();
void NewSoundFileCommand();
// A material (kind 16) and a light (kind 4) with their default names.
void NewElementKind16Command();
void NewElementKind4Command();

// The tool mode of kind K on, or, when K is current, off with the previous
// mode back.
void ToolSelectKind120Command();
void ToolSelectKind130Command();
void ToolSelectKind140Command();
void ToolSelectKind160Command();
void ToolSelectKind170Command();
void ToolSelectKind270Command();
// Also starts the pick afresh.
void ToolSelectKind220Command();
void ToolSelectKindCommand(std::int16_t kind);

// An IK handle for the chain the selection gives; on success the handle
// alone is selected.
void NewIKHandleCommand();
