#pragma once
// The kinds' message handlers and their private-parameter transfers.
#include <cstdint>

#include "animator/deformers/deformer_messages.h"

namespace Atlas {
class Strm_Stream;
}

std::int32_t DeformTaperHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
std::int32_t DeformBendHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
std::int32_t DeformBulgeHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
std::int32_t DeformWaveLinearHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
std::int32_t DeformWaveCircularHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
std::int32_t DeformCircleWaveIIHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
std::int32_t DeformRunWaveHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
// Bezier and Bezier II: also their point channels, handles, drags and
// options dialogs (bezier_editing.h, bezier_options_dialog.h).
std::int32_t DeformBezierHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
std::int32_t DeformBezierIIHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
// Bones: fetches its bones through the block's callback ('DGBN', 'DABN',
// and 'DFRM' after 'DGCH' asked for it); never without a callback.
std::int32_t DeformBonesHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
std::int32_t DeformStretchHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
// Scale, Shear and Twist: no parameters of their own, no dialog.
std::int32_t DeformKind0Handler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
std::int32_t DeformKind1Handler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
std::int32_t DeformKind2Handler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);

// Writes ('PDWT') or reads ('PDRD') the kind parameters; other operations
// do nothing.  Reading turns any non-zero byte into 1.
using DeformerPrivateTransfer = void (*)(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record);
void TaperPrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record);
void BendPrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record);
// Reading keeps every parameter when the block is cut or holds a number
// that is not finite.
void LinearWavePrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record);
void CircularWavePrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record);
// Reading brings a Run Wave's octaves within 1 to 16.
void CircularWave2PrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record);
void RunWavePrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record);
// Also 'WDWT' (the 72 doubles of the work block) and 'WDRD' (read and
// passed over: the lattice is rebuilt from the points).
void BezierPrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record);
// Reading refuses a block whose segment count lies outside 1 to 4; 'WDWT'
// writes the whole work block, 'WDRD' reads it and keeps its channel ids
// (they live only there), the lattice staying the one the points build.
void Bezier2PrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record);
// The 272-byte parameter block (both skeleton matrices, bone count, refetch
// flags, blend mode, power); reading keeps everything when the block is cut
// or a matrix is not finite.  'WDWT' writes the bones' 436-byte records.
void BonesPrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record);
void StretchPrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record);
// Takes the box and both matrices as the Stretch's captured frame; an axis
// thinner than 1e-5 is widened to 1e-5 each side of its centre (rounded to
// single precision when asked, as the dialog's capture does).
void StretchCapture(StretchParameters& stretch, const DeformRegionBox& box, bool singleCentre);
// The kind's transfer (kinds 4 and 5 share one), or null.
DeformerPrivateTransfer DeformerPrivateTransferOf(std::int32_t kind);

struct DeformCall;

// What a new Bend, Linear Wave or Bones deforms: an axis other than X, Y
// and Z becomes Y; along X the points move in Y, else in X.
void DeformerSetSidewaysAxes(DeformerSettings& settings);

// What the kinds with a deform step answer alike: 'DFRM' runs the step,
// 'DINT' the dialog (3 without one), 'DQRY' answers 'DAMT' with the kind's
// answer, 'DHIN' with whether it has a dialog and 'DAST' with item 5 of the
// kind's name list (other queries keep their presets), 'DUPE' copies the
// kind's parameters (nothing without a copier).
struct DeformerOptionsKind {
  std::int32_t nameList;
  std::int32_t (*deform)(const DeformCall& call);
  // The record to edit and the region it deforms (null when not given).
  bool (*runDialog)(DeformerRecord& record, const DeformRegionRecord* region);
  void (*duplicate)(DeformerRecord& target, const DeformerRecord& source);
  std::int32_t amountAnswer = 1;
};
// The answer to one of those messages; 3 for any other.
std::int32_t DeformerHandleOptionsKind(const DeformerOptionsKind& kind, Atlas::FourCC message, std::int32_t size,
                                       DeformerMessageHeader* block);

// A kind's own scalar channel through the block's service callback: made
// inside the deformer's folder after `previous`, its id in channel slot
// `slot`, named by item `item` of the kind's name list; read or written
// ('GCHN', 'SCHN') from the slot's channel.  The service's answer.
// A value of kind 'CORD' is three doubles.
std::int32_t DeformerKindAddChannel(DeformerMessageHeader* block, DeformerRecord& record, std::int32_t nameList,
                                    std::int32_t item, std::int32_t previous, std::int32_t slot, double* value,
                                    Atlas::FourCC valueKind = Atlas::MakeFourCC("REAL"));
std::int32_t DeformerKindChannel(DeformerMessageHeader* block, Atlas::FourCC service, DeformerRecord& record,
                                 std::int32_t slot, double* value, Atlas::FourCC valueKind = Atlas::MakeFourCC("REAL"));
// Channels of slots first, first + 1, ... each after the one before (the
// first after the amount), or read or written in that order: the first
// failing answer, nothing after it.
std::int32_t DeformerKindAddChannels(DeformerMessageHeader* block, DeformerRecord& record, std::int32_t nameList,
                                     std::int32_t firstItem, std::int32_t previous, double* const* values,
                                     std::int32_t count, Atlas::FourCC valueKind);
std::int32_t DeformerKindChannels(DeformerMessageHeader* block, Atlas::FourCC service, DeformerRecord& record,
                                  double* const* values, std::int32_t count, Atlas::FourCC valueKind);

// The options dialogs: true when the user confirmed (the record updated).
bool RunTaperOptionsDialog(DeformerRecord& record, const DeformRegionRecord* region);
bool RunBendOptionsDialog(DeformerRecord& record, const DeformRegionRecord* region);
bool RunBulgeOptionsDialog(DeformerRecord& record, const DeformRegionRecord* region);
bool RunLinearWaveOptionsDialog(DeformerRecord& record, const DeformRegionRecord* region);
bool RunCircularWaveOptionsDialog(DeformerRecord& record, const DeformRegionRecord* region);
bool RunBonesOptionsDialog(DeformerRecord& record, const DeformRegionRecord* region);
bool RunStretchOptionsDialog(DeformerRecord& record, const DeformRegionRecord* region);
bool RunCircularWave2OptionsDialog(DeformerRecord& record, const DeformRegionRecord* region);
bool RunRunWaveOptionsDialog(DeformerRecord& record, const DeformRegionRecord* region);
