#pragma once
// The channel list of an element in the project file: FORM 'chll' with one
// FORM 'chnl' per channel (its header and its value FORM 'sngl', 'cord' or
// 'colr'), one curve FORM per curve and the keys packed field by field in
// runs of equal values.
#include <cstdint>
#include <vector>

#include "base/env_exception.h"
#include "base/fw_string.h"

namespace Atlas {
class Strm_Stream;
}
struct Channel;
struct CurveBlock;
struct CurveKey;
struct Element;

// Malformed key data: 1 key data for a curve without a key list, 3 a packed
// key field that does not match its chunk, 4 a legacy sample field that
// runs past its chunk, 5 a key time or value that is not a finite number.
class KeyIOException : public Atlas::Env_ExceptionX {
 public:
  explicit KeyIOException(std::int32_t code) : code_(code) {}
  const char* what() const noexcept override { return "KeyIOException"; }
  std::int32_t Code() const { return code_; }

 private:
  std::int32_t code_;
};

// A curve holds more keys than the file's 16-bit key count can say; raised
// before anything of the curve is written.
class ProjectCurveTooLongX : public Atlas::Env_ExceptionX {
 public:
  ProjectCurveTooLongX(const FWString& element, std::int32_t channelId) : element_(element), channelId_(channelId) {}
  const char* what() const noexcept override { return "ProjectCurveTooLongX"; }
  const FWString& ElementName() const { return element_; }
  std::int32_t ChannelId() const { return channelId_; }

 private:
  FWDynamicString element_;
  std::int32_t channelId_;
};

constexpr std::int32_t kMaxStoredKeys = 0xFFFF;

// Alert items of string list 25102.
constexpr std::int16_t kAlertTooFewKeys = 74;
constexpr std::int16_t kAlertKeyAllocation = 75;

// Raises ProjectCurveTooLongX for the first curve of the scene too long to
// store, so that a save can refuse before it writes anything.
void CheckStoredKeyCounts();

void WriteChannelList(Atlas::Strm_Stream& s, const Element* element);
void ReadChannelList(Atlas::Strm_Stream& s, std::uint32_t size, Element* element);
// The list of an element whose file holds the run of its transform folder as
// saved: the run the element declared gives way to the file's.  The file
// carries no value class of a channel, so one declared again keeps its own.
void ReadChannelListReplacingTransform(Atlas::Strm_Stream& s, std::uint32_t size, Element* element);
void WriteChannelForm(Atlas::Strm_Stream& s, const Channel* channel);
// A folder and the channels of its run (its descendant count), each as a
// channel FORM; nothing without a folder.
void WriteChannelRun(Atlas::Strm_Stream& s, const Channel* folder);
// With `filter`, only channels whose id it holds have their values read.
void ReadChannelForm(Atlas::Strm_Stream& s, std::uint32_t size, Element* element,
                     const std::vector<std::int32_t>* filter = nullptr);
void WriteChannelValues(Atlas::Strm_Stream& s, const Channel* channel);
void ReadScalarValues(Atlas::Strm_Stream& s, std::uint32_t size, Channel* channel);
void ReadVectorValues(Atlas::Strm_Stream& s, std::uint32_t size, Channel* channel);
void ReadColorValues(Atlas::Strm_Stream& s, std::uint32_t size, Channel* channel);
void WriteCurveForm(Atlas::Strm_Stream& s, std::uint32_t formType, const CurveBlock* curve);
// The end words 'xtlf' and 'xtrt' and, for a curve of fewer than two keys,
// its constant 'ckyd' and its time 'ckyt', as every curve FORM writes them.
void WriteCurveEnds(Atlas::Strm_Stream& s, const CurveBlock* curve);
// Damaged key data raises KeyIOException (codes above).
void ReadCurveForm(Atlas::Strm_Stream& s, std::uint32_t size, CurveBlock* curve);
// A key at no time or of no value could be neither ordered nor drawn: raises
// KeyIOException(5) when a key time or value, or a sample value of the
// frame table, is an infinity or no number.
// (A constant is left to its reader: the project's conversions mend those of
// damaged files.)
void RefuseNonFiniteKeys(const CurveBlock& curve);
void WritePackedKeys(Atlas::Strm_Stream& s, const CurveBlock* curve);
void ReadPackedKeys(Atlas::Strm_Stream& s, std::uint32_t size, CurveBlock* curve);
void WriteSampleArray(Atlas::Strm_Stream& s, const CurveBlock* curve);
void ReadSampleArray(Atlas::Strm_Stream& s, std::uint32_t size, CurveBlock* curve);
void ReadLegacySamples(Atlas::Strm_Stream& s, std::uint32_t size, CurveBlock* curve);

// The key fields a curve type stores after '@flg', '@dat' and '@tme', in
// writing order: '@cfl' is the 32-bit tangent flag word, the others values.
std::vector<std::uint32_t> CurveTypeKeyFields(int type);
// A key's value field by its chunk id ('@dat', '@ten', '@owt' ...); false
// for an id that names none.
bool GetKeyField(std::uint32_t id, const CurveKey* key, double* value);
bool SetKeyField(std::uint32_t id, CurveKey* key, double value);

// Channel ids of files older than version 270, by element kind.
std::int32_t RemapOldChannelId(std::int32_t elementKind, std::int32_t id);
