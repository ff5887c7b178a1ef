#pragma once
// The motion import's common machinery: the records the format readers fill,
// format detection, the scan and read passes with their alerts, matching the
// file's objects to elements or making new ones, and putting the keys in.
//
// Keys land in the frame tables of the bound curves (one sample per frame).
// Curves are bound before the first key; a key on an unbound channel is
// dropped.
#include <cstdint>

#include "animator/interchange/motion_import_state.h"

class FWString;
class TokenFile;
struct Element;

// Adders answer the new 1-based index, 0 on failure.
std::int32_t MotionImport_AddObject(MotionImportState* state, const FWString& name, std::int32_t parent, bool skip);
std::int32_t MotionImport_AddObjectNamed(MotionImportState* state, const char* name, std::int32_t parent, bool skip);
std::int32_t MotionImport_AddChannel(MotionImportState* state, std::int32_t object, std::int32_t channelId,
                                     std::int32_t component);
// Null for an index outside 1 to the count.
MotionImportObject* MotionImport_Object(MotionImportState* state, std::int32_t index);

// Setters do nothing for a null state or an index outside the list.
void MotionImport_SetObjectOffset(MotionImportState* state, std::int32_t object, double x, double y, double z);
void MotionImport_SetObjectPivot(MotionImportState* state, std::int32_t object, double x, double y, double z);
// Order 0 leaves the object's order as it was.
void MotionImport_SetObjectRotationOrder(MotionImportState* state, std::int32_t object, std::int16_t order);
void MotionImport_SetObjectFlag(MotionImportState* state, std::int32_t object, std::uint32_t bit, bool on);
void MotionImport_SetObjectKind(MotionImportState* state, std::int32_t object, std::int32_t kind);

// The axes of a rotation channel list in file order (1 X, 2 Y, 3 Z) folded
// into a code, and the rotation order of that code (0 for none).
inline void MotionImport_RotationOrderStart(std::int32_t& code) { code = 0; }
inline void MotionImport_RotationOrderAddAxis(std::int32_t& code, std::int32_t axis) { code = code * 4 + axis; }
std::int16_t MotionImport_RotationOrderCode(std::int32_t code, bool reversed);

// For the command.
void MotionImport_Reset(MotionImportState& state);
void MotionImport_SetFile(MotionImportState& state, const Atlas::FS_Locator& file, std::int16_t kind);
std::int16_t MotionImport_DetectFormat(const Atlas::FS_Locator& file);
bool MotionImport_Scan(MotionImportState* state);
bool MotionImport_Read(MotionImportState* state, Element* root);
bool MotionImport_MatchElements(MotionImportState& state);
bool MotionImport_MatchObjects(MotionImportState& state);
bool MotionImport_BindChannels(MotionImportState& state);
// False, with an alert naming the first unmatched track, when the program
// has no kind for the elements the tracks need (the root is an effector).
bool MotionImport_CanCreateElements(const MotionImportState& state);
bool MotionImport_CreateElements(MotionImportState& state, double scale, Element*& root);
// The elements CreateElements made, and the root, out of the scene; undo
// cannot go back over their creation any more.
void MotionImport_DeleteElements(MotionImportState& state, Element* root);
// Empties both lists and resets the state.
void MotionImport_Release(MotionImportState& state);

// For the readers after their read pass.
void MotionImport_ApplyRotationOrders(MotionImportState& state);
void MotionImport_BindCurves(MotionImportState& state);
void MotionImport_AddKey(MotionImportState& state, MotionImportChannel& channel, std::int32_t frame, double value);
void MotionImport_ClearKeyMarks(MotionImportState& state);
bool MotionImport_PostProcessKeys(MotionImportState& state);

// Alerts (note alerts of string list 25300).
void MotionImport_ReportError(std::int32_t code);
void MotionImport_ReportTokenError(const class TokenException& error);
