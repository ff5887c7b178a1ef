#pragma once
// The chunks every element FORM of an object file shares: the link record
// ('CLNK', 'GLNK', 'LLNK'), the joint ('CNST'), the rotation order ('ROTR'),
// the scale record ('GSTR', 'CSTR', 'LSTR') and the wide name ('UCNE'), as
// written from an element and as read before being applied to a new one.
#include <cstdint>
#include <functional>

#include "animator/scene/link_file_records.h"
#include "base/fourcc.h"
#include "base/fw_string.h"

namespace Atlas {
class Strm_Stream;
}
struct Element;
struct FactChunk;

namespace FactIds {
using Atlas::MakeFourCC;
inline constexpr Atlas::FourCC kCHDR = MakeFourCC("CHDR"), kCINF = MakeFourCC("CINF"), kCLNK = MakeFourCC("CLNK"),
                               kCSTR = MakeFourCC("CSTR"), kCATR = MakeFourCC("CATR"), kView = MakeFourCC("view"),
                               kFfrm = MakeFourCC("ffrm"), kLHDR = MakeFourCC("LHDR"), kLINF = MakeFourCC("LINF"),
                               kLATR = MakeFourCC("LATR"), kLLNK = MakeFourCC("LLNK"), kLSHD = MakeFourCC("LSHD"),
                               kLGLW = MakeFourCC("LGLW"), kLFOG = MakeFourCC("LFOG"), kLSTR = MakeFourCC("LSTR"),
                               kSHDR = MakeFourCC("SHDR"), kSINF = MakeFourCC("SINF"), kSATR = MakeFourCC("SATR"),
                               kSSTT = MakeFourCC("SSTT"), kFRNF = MakeFourCC("FRNF"), kGINF = MakeFourCC("GINF"),
                               kGATR = MakeFourCC("GATR"), kGOUT = MakeFourCC("GOUT"), kGLNK = MakeFourCC("GLNK"),
                               kCNST = MakeFourCC("CNST"), kROTR = MakeFourCC("ROTR"), kSHDF = MakeFourCC("SHDF"),
                               kGSTR = MakeFourCC("GSTR"), kGBLR = MakeFourCC("GBLR"), kUCNE = MakeFourCC("UCNE"),
                               kAGIB = MakeFourCC("AGIB"), kLwdh = MakeFourCC("lwdh");
}  // namespace FactIds

// The rotation order of an element without 'ROTR'.
constexpr std::int32_t kDefaultRotationOrder = 5;

// Bits of the link flag word that camera and light readers clear.
constexpr std::uint32_t kReaderClearedLinkBits = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 6 | 1u << 7;

// A whole chunk of one 32-bit word.
void WriteWordChunk(Atlas::Strm_Stream& s, Atlas::FourCC id, std::uint32_t word);
// The link chunk from the element's link, joint and link flags (with
// `neutral` from the joint alone), then 'CNST'.
void WriteLinkChunks(Atlas::Strm_Stream& s, Atlas::FourCC linkId, Element* element, bool neutral);
void WriteRotationOrderChunk(Atlas::Strm_Stream& s, Element* element);
// The scale record of the element's current position, second point,
// rotation and scale; with `identity` the initial record.
void WriteScaleChunk(Atlas::Strm_Stream& s, Atlas::FourCC id, Element* element, bool identity);
// 'UCNE' when the element's name needs it.
void WriteNameChunkIfWide(Atlas::Strm_Stream& s, Element* element);

// What a reader gathered of the shared chunks.
struct ObjectCommonRecords {
  LinkFileRecord link;
  bool linkRead = false;
  JointFileRecord joint;
  bool jointRead = false;
  ScaleRecord scale;
  bool scaleRead = false;
  std::int32_t rotationOrder = kDefaultRotationOrder;
  FWDynamicString wideName;
  bool wideNameRead = false;
  ObjectCommonRecords();
};

// Reads the chunk when it is one of the shared ones the reader takes (its
// link and scale ids; 'CNST' and 'ROTR' when `joint` is set; 'UCNE'
// always) and answers whether it did.  The stream is left anywhere in the
// chunk: the caller moves to its end.
bool ReadCommonChunk(Atlas::Strm_Stream& s, const FactChunk& c, Atlas::FourCC linkId, Atlas::FourCC scaleId,
                     bool joint, ObjectCommonRecords& r);

// Each chunk of a body of `size` bytes in turn; the stream is put at the
// chunk's end after the visitor, whatever it read.
void ForEachChunk(Atlas::Strm_Stream& s, std::uint32_t size, const std::function<void(const FactChunk&)>& visit);
// The header FORM of an element FORM body: visits its chunks; false when the
// body holds none.  A second header is visited too (its records replace the
// first's).
bool ForEachHeaderChunk(Atlas::Strm_Stream& s, std::uint32_t size, Atlas::FourCC header,
                        const std::function<void(const FactChunk&)>& visit);

// The joint from 'CNST' (its initial form without one), then the link from
// the link record when read; the link flags keep what `keepMask` allows and
// take the record's bits; everything is stored on the element.
void ApplyLinkAndJoint(Element* element, const ObjectCommonRecords& r, std::uint32_t clearMask);
// Position, second point, rotation and scale channels from a scale record.
void ApplyScaleRecord(Element* element, const ScaleRecord& record);
// The name from a counted name field, replaced by the wide name when read.
void ApplyObjectName(Element* element, const std::uint8_t (&counted)[32], const ObjectCommonRecords& r);
void CopyObjectName(Element* element, std::uint8_t (&counted)[32]);
