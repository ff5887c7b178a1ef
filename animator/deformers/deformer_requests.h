#pragma once
// Requests between a deformer context and its element: channels, names,
// undo and change notices.  One record serves every code; each code reads
// the fields it names.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/deformers/deformer_records.h"
#include "base/fourcc.h"

namespace DeformRequest {
using Atlas::MakeFourCC;
constexpr Atlas::FourCC kAddChannel = MakeFourCC("ADCH"), kAddRegionFolder = MakeFourCC("ADRG"),
                        kAddDeformerFolder = MakeFourCC("ADFM"), kRemoveChannel = MakeFourCC("RDCH"),
                        kRemoveDeformerFolder = MakeFourCC("RDFM"), kRemoveRegionFolder = MakeFourCC("RDRG"),
                        kGetChannel = MakeFourCC("GDCH"), kSetChannel = MakeFourCC("SDCH"),
                        kTrackChannel = MakeFourCC("TRCH"), kGetName = MakeFourCC("GNAM"),
                        kSetName = MakeFourCC("SNAM"), kRecordRemoval = MakeFourCC("IIUN"),
                        kNotify = MakeFourCC("UDCH"), kTrack = MakeFourCC("TRAK");
// The bone services of the Bones kind.
constexpr Atlas::FourCC kBoneList = MakeFourCC("BLST"), kBoneInfo = MakeFourCC("BINF"),
                        kBoneActive = MakeFourCC("BACT"), kBoneRelease = MakeFourCC("BREL");
// 'UDCH' notifications.
constexpr Atlas::FourCC kOpenUndo = MakeFourCC("OPUN"), kRecordUndo = MakeFourCC("UNST"),
                        kCloseUndo = MakeFourCC("CLUN"), kData = MakeFourCC("DATA"),
                        kStructure = MakeFourCC("STRC"), kTool = MakeFourCC("TOOL"),
                        kReorder = MakeFourCC("IISO");
// Value kinds.
constexpr Atlas::FourCC kBool = MakeFourCC("BOOL"), kReal = MakeFourCC("REAL"), kCoord = MakeFourCC("CORD");
}  // namespace DeformRequest

// What the bone services carry.  'BLST' answers the bones below the
// context's owner (count and list) and the matrix from the owner's space
// into the bones' (preset to the identity); 'BREL' lets the list go.
// 'BINF' fills `values` for `bone` and the element being deformed (flags,
// falloff curve, length, strength, radii, push factor, both matrices, the
// element's weight map); 'BACT' may set bit 0 of `values.boneFlags`.
struct DeformerBoneRequest {
  std::int32_t count = 0;
  std::vector<Element*> list;
  Atlas::Matrix4 matrix;
  Element* bone = nullptr;
  Element* element = nullptr;
  BoneRecord values;
};

struct DeformerRequest {
  DeformerContext* context = nullptr;
  Atlas::FourCC valueKind = 0;
  std::string name;
  void* value = nullptr;       // of the value kind; null allowed where said
  std::int32_t id = 0;         // channel, folder or region id
  std::int32_t parent = 0;     // folder the new channel goes in
  std::int32_t previous = 0;   // channel, region or deformer it goes after
  std::int32_t result = 0;     // the new id
  std::int32_t nameIndex = 0;  // in and out
  Atlas::FourCC code = 0;      // notification, track code or undo code
  DeformerBoneRequest* bone = nullptr;  // the bone services'
};

// Sends through the context's callback; 0 without a context or callback.
std::int32_t DeformerSendRequest(DeformerContext* context, Atlas::FourCC code, DeformerRequest& request);
void DeformerNotifyChannelUpdate(DeformerContext* context, Atlas::FourCC code);
void DeformerNotifyTrack(DeformerContext* context, Atlas::FourCC code);
void DeformerRecordRemoval(DeformerContext* context, std::int32_t id, std::int32_t code);
