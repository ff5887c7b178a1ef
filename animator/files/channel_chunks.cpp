/*
 * Converts an element's channels and their curves between memory and the chunk layout of the
 * project file. Writing goes from channel list to channel FORM, value FORM and curve FORM; reading
 * walks the same nesting and also accepts some chunks that the writer does not produce. A curve is
 * read in stages: its type and blank keys come first, packed fields then fill the keys, and checks
 * and derived data follow once its FORM is walked. Both directions share one table of key fields,
 * and the readers choose widths by the version in the project state. Chunk order matters, since
 * each stage relies on what earlier chunks set up.
 */
#include "animator/files/channel_chunks.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/transform_channels.h"
#include "animator/files/chunk_body.h"
#include "animator/files/project_state.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/string_lists.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::int16_t kAlertList = 25102;
// The top three bits of the stored flags are masked off when a channel header is read, whatever
// the file holds.
constexpr std::uint32_t kStoredFlagsCleared = 1u << 29 | 1u << 30 | 1u << 31;
// A channel stored with this id is skipped on reading, values included, and a sibling reference to
// it is redirected to the id below.
constexpr std::int32_t kChannelIgnored = 1980;
constexpr std::int32_t kChannelTakenFor1980 = 1970;
// Stored in place of a key position when no key is current. Real positions count from 1.
constexpr std::uint16_t kNoCurrentKey = 0xFFFF;
// 2 bytes of flags, 4 of frame number and 8 of value. WriteSampleArray and ReadSampleArray must
// both match this sum.
constexpr std::uint32_t kSampleEntryBytes = 14;

// The version comes from the shared project state and not from the stream, so it has to be set
// before any reader here runs; it decides field widths and which header fields exist.
std::int16_t FileVersion() { return Project_State().version; }

// Without a feedback service the message is dropped and the caller carries on, so an alert must
// not be the only handling of an error.
void Alert(std::int16_t kind, std::int16_t item) {
  if (UserFeedbackServices* feedback = UserFeedback::Get()) {
    FWDynamicString text;
    text.SetFromStringList(kAlertList, item);
    feedback->ShowAlert(kind, text);
  }
}

// The count is believed only when a key list exists; a curve that is just a constant reports 0
// whatever its count member says.
std::int32_t KeyCount(const CurveBlock* curve) { return curve->firstKey ? curve->count : 0; }

// ---- Key fields ----------------------------------------------------------

enum class FieldWidth { kFloat, kDouble, kAlwaysDouble };

// One row of the key field table. Values pass through double in both directions, so the packing
// code needs no knowledge of the member's own type.
struct KeyField {
  FourCC id;
  // Bytes per value in the file: kFloat takes 4, kAlwaysDouble takes 8, and kDouble takes 8 except
  // in files before version 210, where it takes 10.
  FieldWidth width;
  double (*get)(const CurveKey*);
  void (*set)(CurveKey*, double);
};

// Some members have two ids, such as "@tme" and "@tim" for the time; the reader takes either one.
// Ids and members do not pair by name: "@inv" is outTangent and "@ouv" is inTangent, while "@owt"
// is outWeight. Both functions of a row must address the same member, or a save and a load would
// change the key. The integer fields "@flg" and "@cfl" have no row because they are stored as
// plain words, not as runs.
const KeyField kFields[] = {
    {MakeFourCC("@dat"), FieldWidth::kDouble, [](const CurveKey* k) { return k->value; },
     [](CurveKey* k, double v) { k->value = v; }},
    {MakeFourCC("@tme"), FieldWidth::kDouble, [](const CurveKey* k) { return k->time; },
     [](CurveKey* k, double v) { k->time = v; }},
    {MakeFourCC("@tim"), FieldWidth::kFloat, [](const CurveKey* k) { return k->time; },
     [](CurveKey* k, double v) { k->time = v; }},
    {MakeFourCC("@ten"), FieldWidth::kFloat, [](const CurveKey* k) { return double(k->tension); },
     [](CurveKey* k, double v) { k->tension = float(v); }},
    {MakeFourCC("@bia"), FieldWidth::kFloat, [](const CurveKey* k) { return double(k->bias); },
     [](CurveKey* k, double v) { k->bias = float(v); }},
    {MakeFourCC("@con"), FieldWidth::kFloat, [](const CurveKey* k) { return double(k->continuity); },
     [](CurveKey* k, double v) { k->continuity = float(v); }},
    {MakeFourCC("@inv"), FieldWidth::kDouble, [](const CurveKey* k) { return k->outTangent; },
     [](CurveKey* k, double v) { k->outTangent = v; }},
    {MakeFourCC("@ouv"), FieldWidth::kDouble, [](const CurveKey* k) { return k->inTangent; },
     [](CurveKey* k, double v) { k->inTangent = v; }},
    {MakeFourCC("@ina"), FieldWidth::kAlwaysDouble, [](const CurveKey* k) { return k->outAngle; },
     [](CurveKey* k, double v) { k->outAngle = v; }},
    {MakeFourCC("@oua"), FieldWidth::kAlwaysDouble, [](const CurveKey* k) { return k->inAngle; },
     [](CurveKey* k, double v) { k->inAngle = v; }},
    {MakeFourCC("@owt"), FieldWidth::kAlwaysDouble, [](const CurveKey* k) { return k->outWeight; },
     [](CurveKey* k, double v) { k->outWeight = v; }},
    {MakeFourCC("@iwt"), FieldWidth::kAlwaysDouble, [](const CurveKey* k) { return k->inWeight; },
     [](CurveKey* k, double v) { k->inWeight = v; }},
    {MakeFourCC("@vel"), FieldWidth::kFloat, [](const CurveKey* k) { return double(k->speed); },
     [](CurveKey* k, double v) { k->speed = float(v); }},
    {MakeFourCC("@v00"), FieldWidth::kFloat, [](const CurveKey* k) { return double(k->speed); },
     [](CurveKey* k, double v) { k->speed = float(v); }},
    {MakeFourCC("@acc"), FieldWidth::kFloat, [](const CurveKey* k) { return double(k->acceleration); },
     [](CurveKey* k, double v) { k->acceleration = float(v); }},
    {MakeFourCC("@dev"), FieldWidth::kDouble, [](const CurveKey* k) { return k->tolerance; },
     [](CurveKey* k, double v) { k->tolerance = v; }},
    {MakeFourCC("@v06"), FieldWidth::kDouble, [](const CurveKey* k) { return k->tolerance; },
     [](CurveKey* k, double v) { k->tolerance = v; }},
};

// Null means the id has no row here, which includes "@flg" and "@cfl".
const KeyField* FindField(FourCC id) {
  for (const KeyField& f : kFields)
    if (f.id == id) return &f;
  return nullptr;
}

// Whether a curve type has the field (the shared fields belong to all).
bool TypeHasField(int type, FourCC id) {
  // "@cfl" is answered here although kFields has no row for it. "@flg" falls to the default, so
  // ReadPackedKeys has to let it through by a test of its own.
  switch (id) {
    case MakeFourCC("@dat"):
    case MakeFourCC("@tme"):
    case MakeFourCC("@tim"):
      return true;
    case MakeFourCC("@ten"):
    case MakeFourCC("@bia"):
    case MakeFourCC("@con"):
      return type == CurveTCB;
    case MakeFourCC("@inv"):
    case MakeFourCC("@ouv"):
      return type == CurveHermite;
    case MakeFourCC("@ina"):
    case MakeFourCC("@oua"):
    case MakeFourCC("@cfl"):
      return type == CurveBezier || type == CurveWeightedBezier;
    case MakeFourCC("@owt"):
    case MakeFourCC("@iwt"):
      return type == CurveWeightedBezier;
    case MakeFourCC("@vel"):
    case MakeFourCC("@v00"):
    case MakeFourCC("@acc"):
    case MakeFourCC("@dev"):
    case MakeFourCC("@v06"):
      return type == CurveSpeed;
    default:
      return false;
  }
}

// Runs of equal values: a count of 1 to 255 and the value.
class KeyValuePacker {
 public:
  // A null stream makes a packer that only counts runs, which is how the chunk size is found
  // before anything is written.
  KeyValuePacker(Strm_Stream* out, bool isFloat) : out_(out), float_(isFloat) {}
  void Add(double value) {
    // Rounding comes before the comparison, so two doubles that would be stored as the same float
    // join one run instead of making two identical ones.
    if (float_) value = double(float(value));
    // A full run is closed even if the value goes on: 600 equal values become runs of 255, 255 and
    // 90.
    if (count_ > 0 && value == current_ && count_ < 255) {
      ++count_;
      return;
    }
    Flush();
    current_ = value;
    count_ = 1;
  }
  // Ends the pending run. It must be called once more after the last Add, or the final run is
  // neither counted nor written; with nothing pending it does nothing, so an empty curve gives no
  // runs.
  void Flush() {
    if (count_ == 0) return;
    ++runs_;
    if (out_) {
      Atlas::Strm_Write16(*out_, std::uint16_t(count_));
      if (float_) Atlas::Strm_WriteFloat(*out_, float(current_));
      else Atlas::Strm_WriteDouble(*out_, current_);
    }
    count_ = 0;
  }
  std::uint32_t Runs() const { return runs_; }

 private:
  Strm_Stream* out_;
  bool float_;
  double current_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t runs_ = 0;
};

// Used for both the counting pass and the writing pass. The curve must not change between the two,
// or the size in the chunk header would not match the data.
std::uint32_t PackRuns(const CurveBlock* curve, const KeyField& field, Strm_Stream* out) {
  KeyValuePacker packer(out, field.width == FieldWidth::kFloat);
  for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) packer.Add(field.get(k));
  packer.Flush();
  return packer.Runs();
}

// The header with the byte size precedes the data, so the runs are counted first and written
// second. Double values 5, 5, 7 make two runs of 2 + 8 bytes, a chunk of 20. The id must have a
// row in kFields, since the result of FindField is used without a test.
void WritePackedField(Strm_Stream& s, const CurveBlock* curve, FourCC id) {
  const KeyField& field = *FindField(id);
  const std::uint32_t width = field.width == FieldWidth::kFloat ? 4 : 8;
  ChunkWriteHeader(s, id, PackRuns(curve, field, nullptr) * (2 + width));
  PackRuns(curve, field, &s);
}

// Spreads the stored runs over the keys that already exist. The key list drives the loop: a run
// longer than the remaining keys is cut short, and runs after the last key are left unread.
void ReadPackedField(Strm_Stream& s, std::uint32_t size, CurveBlock* curve, const KeyField& field) {
  const std::int16_t version = FileVersion();
  // Run counts are one byte wide before version 1000. A kDouble field therefore takes 11 bytes a
  // run in version 200, 9 in version 500 and 10 from version 1000 on.
  const std::uint32_t countBytes = version >= 1000 ? 2 : 1;
  std::uint32_t valueBytes = 8;
  if (field.width == FieldWidth::kFloat) valueBytes = 4;
  else if (field.width == FieldWidth::kDouble && version < 210) valueBytes = 10;
  // Signed and wider than size, so that charging for a run that does not fit gives a negative
  // number instead of wrapping round to a large one.
  std::int64_t budget = size;
  std::uint32_t repeat = 0;
  double value = 0;
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    if (repeat > 0) {
      --repeat;
    } else {
      // Charged before reading: a run the chunk cannot hold is an error,
      // never a read into the next chunk.
      budget -= countBytes + valueBytes;
      if (budget < 0) throw KeyIOException(3);
      const std::uint32_t count = countBytes == 2 ? Atlas::Strm_Read16(s) : Atlas::Strm_Read8(s);
      if (valueBytes == 4) value = Atlas::Strm_ReadFloat(s);
      else value = ChunkReadReal(s, valueBytes == 10);
      // The current key uses one of the run, so a count of 3 leaves 2 for the keys that follow. A
      // count of 0 is taken as 1.
      repeat = count > 0 ? count - 1 : 0;
    }
    field.set(k, value);
  }
}

// Reads one unpacked integer per key: 32-bit tangent flags when wide, otherwise 16-bit key flags.
// The chunk must fit the key count exactly; for 5 keys that is 20 or 10 bytes, and anything else
// throws before a key is touched.
void ReadWordField(Strm_Stream& s, std::uint32_t size, CurveBlock* curve, bool wide) {
  const std::uint32_t width = wide ? 4 : 2;
  if (size != std::uint32_t(KeyCount(curve)) * width) throw KeyIOException(3);
  // The hold bit is dropped from the key flags of files before version 2805. Tangent flags are not
  // affected.
  const bool clearHold = FileVersion() < 2805;
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    if (wide) {
      k->tangentFlags = Atlas::Strm_Read32(s);
    } else {
      std::uint16_t word = Atlas::Strm_Read16(s);
      if (clearHold) word &= std::uint16_t(~KeyHoldBit);
      // The stored word is sign-extended, so bit 15 also fills the upper half: 0x8001 becomes
      // 0xFFFF8001.
      k->flags = std::uint32_t(std::int32_t(std::int16_t(word)));
    }
  }
}

// ---- Curves of a channel --------------------------------------------------

struct CurveForm {
  // The FORM type that holds one curve, paired with the component number Channel_GetCurve takes
  // for it.
  FourCC type;
  int component;
};

// The single source of which curves a channel stores and in what order; the length check, the
// writer and the vector and colour readers all loop over it. An unlisted kind gives an empty list,
// so those loops do nothing for it.
std::vector<CurveForm> CurveFormsOf(const Channel* channel) {
  switch (channel->valueKind) {
    case ChannelScalar: return {{MakeFourCC("data"), 2}};
    case ChannelThree: return {{MakeFourCC("xpos"), 2}, {MakeFourCC("ypos"), 3}, {MakeFourCC("zpos"), 4}};
    case ChannelColour:
      return {{MakeFourCC("colr"), 3}, {MakeFourCC("colg"), 4}, {MakeFourCC("colb"), 5}, {MakeFourCC("cola"), 2}};
    default: return {};
  }
}

// A channel with neither a scalar nor a vector part counts as having no speed curve.
bool SpeedOn(const Channel* channel) {
  if (const ScalarValue* s = Channel_ScalarPart(channel)) return s->speedOn != 0;
  if (const VectorValue* v = Channel_VectorPart(channel)) return v->speedOn != 0;
  return false;
}

void SetSpeedFlag(Channel* channel, bool on) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) s->speedOn = on ? 1 : 0;
  if (VectorValue* v = Channel_VectorPart(channel)) v->speedOn = on ? 1 : 0;
}

// Colour channels report TCB without looking at their curves. The header's type is just the
// starting interpolation of a newly created channel; each curve FORM brings its own "tkey".
std::int16_t StoredCurveType(const Channel* channel) {
  if (channel->valueKind == ChannelColour) return CurveTCB;
  const CurveBlock* main = Channel_GetMainCurve(channel);
  return main ? main->type : std::int16_t(0);
}

std::int32_t StoredKeyCount(const Channel* channel) {
  const CurveBlock* main = Channel_GetMainCurve(channel);
  return main ? KeyCount(main) : 0;
}

// Throws with the element's name and the channel id, so the message can point at the curve that is
// too long. A null curve passes.
void CheckCurve(const Element* element, const Channel* channel, const CurveBlock* curve) {
  if (curve && KeyCount(curve) > kMaxStoredKeys)
    throw ProjectCurveTooLongX(Element_NameString(element), channel->id);
}

// The speed curve is checked only while speed is on, because only then does WriteChannelValues
// store it.
void CheckChannel(const Element* element, Channel* channel) {
  if (SpeedOn(channel)) CheckCurve(element, channel, Channel_GetSpeedCurve(channel));
  for (const CurveForm& f : CurveFormsOf(channel)) CheckCurve(element, channel, Channel_GetCurve(channel, f.component));
}

// The value FORM reading common to the three kinds: 'velo' into the speed
// curve, or read and dropped when the channel has none.
void ReadVelocity(Strm_Stream& b, std::uint32_t size, Channel* channel) {
  // ReadScalarValues and ReadVectorValues set this flag from "lflg", so that chunk has to come
  // before 'velo' for the keys to reach the channel.
  if (SpeedOn(channel)) {
    ReadCurveForm(b, size, Channel_GetSpeedCurve(channel));
    return;
  }
  CurveBlock scratch;
  // The type must be CurveSpeed here: ReadCurveForm then keeps it whatever "tkey" says, and the
  // speed fields are parsed just as they would be for a real speed curve.
  Curve_Init(&scratch, 0, CurveSpeed, 0);
  ReadCurveForm(b, size, &scratch);
}

}  // namespace

// ---- Key fields shared with the portable curve FORM --------------------------

// Weighted Bezier keys also keep their angles and weights, and speed keys
// their speed parameters, which would be lost otherwise.
std::vector<FourCC> CurveTypeKeyFields(int type) {
  // The order given is the order in which WritePackedKeys stores the chunks. Flags, values and
  // times are written for every type and are not listed; a type without a case stores just those.
  // An id added here needs a case in TypeHasField too, or ReadPackedKeys would skip it.
  switch (type) {
    case CurveTCB: return {MakeFourCC("@ten"), MakeFourCC("@bia"), MakeFourCC("@con")};
    case CurveHermite: return {MakeFourCC("@inv"), MakeFourCC("@ouv")};
    case CurveBezier: return {MakeFourCC("@cfl"), MakeFourCC("@ina"), MakeFourCC("@oua")};
    case CurveWeightedBezier:
      return {MakeFourCC("@cfl"), MakeFourCC("@ina"), MakeFourCC("@oua"), MakeFourCC("@owt"), MakeFourCC("@iwt")};
    case CurveSpeed: return {MakeFourCC("@vel"), MakeFourCC("@acc"), MakeFourCC("@dev")};
    default: return {};
  }
}

// On false the output value is left as it was. "@cfl" gives false although CurveTypeKeyFields
// lists it, so callers looping over that list must handle the tangent flags themselves.
bool GetKeyField(FourCC id, const CurveKey* key, double* value) {
  const KeyField* field = FindField(id);
  if (!field) return false;
  *value = field->get(key);
  return true;
}

// Members held as float, such as tension or speed, lose precision here, since the double is
// narrowed on the way in.
bool SetKeyField(FourCC id, CurveKey* key, double value) {
  const KeyField* field = FindField(id);
  if (!field) return false;
  field->set(key, value);
  return true;
}

// ---- Writing -----------------------------------------------------------------

void CheckStoredKeyCounts() {
  // Runs the length check over every element without writing anything, so a caller can have the
  // exception before any output is begun.
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) CheckChannel(e, c);
}

// An element without channels gets no 'chll' at all, not an empty one.
void WriteChannelList(Strm_Stream& s, const Element* element) {
  Channel* head = Element_GetChannels(element);
  if (!head) return;
  // All channels are checked before the FORM is opened, so a curve that is too long throws before
  // any part of this list is in the stream.
  for (Channel* c = head; c; c = Channel_Next(c)) CheckChannel(element, c);
  FormScope form(s, MakeFourCC("chll"));
  for (Channel* c = head; c; c = Channel_Next(c)) WriteChannelForm(s, c);
  form.Complete();
}

// Writes the folder and the channels below it with no list FORM around them. Descendants directly
// follow their folder in the flat channel list, so a descendantCount of 3 gives four 'chnl' FORMs;
// the loop stops early if the list ends.
void WriteChannelRun(Strm_Stream& s, const Channel* folder) {
  if (!folder) return;
  WriteChannelForm(s, folder);
  const Channel* c = folder;
  for (std::int32_t i = 0; i < folder->descendantCount && (c = Channel_Next(c)); ++i) WriteChannelForm(s, c);
}

// "kpar" and "ksib" must precede "hder", because ReadChannelForm creates and places the channel as
// soon as it meets the header. The value FORM comes last, since it needs that channel. An id of 0
// means no parent or no previous channel.
void WriteChannelForm(Strm_Stream& s, const Channel* channel) {
  FormScope form(s, MakeFourCC("chnl"));
  ChunkWriteHeader(s, MakeFourCC("kpar"), 4);
  Atlas::Strm_Write32(s, std::uint32_t(channel->parent ? channel->parent->id : 0));
  const Channel* previous = Channel_Previous(channel);
  ChunkWriteHeader(s, MakeFourCC("ksib"), 4);
  Atlas::Strm_Write32(s, std::uint32_t(previous ? previous->id : 0));

  FWStr<255> name;
  ChannelNameTable().Get(channel->nameIndex, name);
  // A length byte, the characters and, for an even length, one zero byte to keep the chunk even. A
  // name of 4 characters takes 1 + 4 + 1 = 6 bytes and one of 3 takes 1 + 3 = 4. The 28 covers the
  // fixed fields: 20 bytes before the name and 8 after it.
  const std::uint32_t nameBytes = 1 + name.Length() + (name.Length() % 2 == 0 ? 1 : 0);
  ChunkWriteHeader(s, MakeFourCC("hder"), 28 + nameBytes);
  Atlas::Strm_Write32(s, std::uint32_t(channel->id));
  Atlas::Strm_Write16(s, std::uint16_t(channel->valueKind));
  Atlas::Strm_Write16(s, std::uint16_t(channel->group));
  Atlas::Strm_Write16(s, std::uint16_t(channel->selection));
  Atlas::Strm_Write32(s, channel->flags);
  Atlas::Strm_Write16(s, SpeedOn(channel) ? 1 : 0);
  Atlas::Strm_Write16(s, std::uint16_t(StoredCurveType(channel)));
  Atlas::Strm_Write16(s, std::uint16_t(StoredKeyCount(channel)));
  Atlas::Strm_Write8(s, std::uint8_t(name.Length()));
  if (name.Length()) s.Write(name.Data(), name.Length());
  if (name.Length() % 2 == 0) Atlas::Strm_Write8(s, 0);
  // The declaring code's tag is a pointer of this run only: files carry 0.
  Atlas::Strm_Write32(s, 0);
  // Tells the reader which table the name belongs in: 1 for the shared strings, -1 for an editable
  // name. The index itself is not stored, as the name is added again on loading.
  Atlas::Strm_Write32(s, channel->nameIndex >= 1 ? 1u : 0xFFFFFFFFu);
  WriteChannelValues(s, channel);
  form.Complete();
}

// A channel of any other kind has no value FORM, so its 'chnl' ends with the header.
void WriteChannelValues(Strm_Stream& s, const Channel* channel) {
  FourCC type = 0;
  switch (channel->valueKind) {
    case ChannelScalar: type = MakeFourCC("sngl"); break;
    case ChannelThree: type = MakeFourCC("cord"); break;
    case ChannelColour: type = MakeFourCC("colr"); break;
    default: return;
  }
  // The cast only serves the curve accessors; the curves are read and not changed.
  Channel* c = const_cast<Channel*>(channel);
  FormScope form(s, type);
  ChunkWriteHeader(s, MakeFourCC("lflg"), 4);
  // Bit 1 of "lflg" is the alpha switch of a colour and bit 0 the speed switch of the other kinds.
  // The 'cola' curve is written even when alpha is off, so its keys survive a save.
  if (const ColourValue* colour = Channel_ColourPart(channel)) {
    Atlas::Strm_Write32(s, colour->alphaOn ? 2u : 0u);
  } else {
    Atlas::Strm_Write32(s, SpeedOn(channel) ? 1u : 0u);
    if (SpeedOn(channel)) WriteCurveForm(s, MakeFourCC("velo"), Channel_GetSpeedCurve(c));
  }
  for (const CurveForm& f : CurveFormsOf(channel)) WriteCurveForm(s, f.type, Channel_GetCurve(c, f.component));
  form.Complete();
}

// Stores the behaviour before and after the curve and, for fewer than two keys, the constant that
// stands in for a key list. A single key with value 50 at time 2 is saved as "ckyd" 50 and "ckyt"
// 2; its flags and tangents are not stored, and it loads as a constant.
void WriteCurveEnds(Strm_Stream& s, const CurveBlock* curve) {
  ChunkWriteHeader(s, MakeFourCC("xtlf"), 4);
  Atlas::Strm_Write32(s, curve->before);
  ChunkWriteHeader(s, MakeFourCC("xtrt"), 4);
  Atlas::Strm_Write32(s, curve->after);
  if (KeyCount(curve) >= 2) return;
  ChunkWriteHeader(s, MakeFourCC("ckyd"), 8);
  Atlas::Strm_WriteDouble(s, curve->firstKey ? curve->firstKey->value : curve->constant);
  ChunkWriteHeader(s, MakeFourCC("ckyt"), 8);
  Atlas::Strm_WriteDouble(s, curve->firstKey ? curve->firstKey->time : curve->startTime);
}

void WriteCurveForm(Strm_Stream& s, std::uint32_t formType, const CurveBlock* curve) {
  const std::int32_t keys = KeyCount(curve);
  // Repeats the length check for callers that did not run CheckChannel. No element or channel is
  // known at this level, so the exception cannot name them.
  if (keys > kMaxStoredKeys) throw ProjectCurveTooLongX(FWStr<1>(""), 0);
  FormScope form(s, formType);
  // The type has to come before "#key" and 'key!': the reader creates its blank keys with it and
  // uses it to decide which packed fields to accept.
  ChunkWriteHeader(s, MakeFourCC("tkey"), 2);
  Atlas::Strm_Write16(s, std::uint16_t(curve->type));
  ChunkWriteHeader(s, MakeFourCC("flag"), 2);
  // Only the selected bit is kept; the reader replaces all the curve's flags with this word.
  Atlas::Strm_Write16(s, std::uint16_t(curve->flags & CurveSelectedBit));
  WriteCurveEnds(s, curve);
  if (keys >= 2) {
    std::uint16_t position = kNoCurrentKey;
    std::uint16_t n = 1;
    // Positions count from 1, so the third key gives 3. If no key matches currentKey, the position
    // stays at the no-key mark.
    for (const CurveKey* k = curve->firstKey; k; k = NextKey(k), ++n)
      if (k == curve->currentKey) position = n;
    // "#key" must precede 'key!', because the reader creates the keys from this count and the
    // packed fields then fill them.
    ChunkWriteHeader(s, MakeFourCC("#key"), 4);
    Atlas::Strm_Write16(s, std::uint16_t(keys));
    Atlas::Strm_Write16(s, position);
    WritePackedKeys(s, curve);
  }
  // Written whatever the key count, so a constant curve keeps its frame samples too.
  if (Curve_HasFrameTable(curve)) WriteSampleArray(s, curve);
  form.Complete();
}

void WritePackedKeys(Strm_Stream& s, const CurveBlock* curve) {
  FormScope form(s, MakeFourCC("key!"));
  ChunkWriteHeader(s, MakeFourCC("@flg"), std::uint32_t(2 * KeyCount(curve)));
  // Only the low 16 bits are stored. On loading, bit 15 is spread over the upper half.
  for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) Atlas::Strm_Write16(s, std::uint16_t(k->flags));
  WritePackedField(s, curve, MakeFourCC("@dat"));
  WritePackedField(s, curve, MakeFourCC("@tme"));
  for (FourCC id : CurveTypeKeyFields(curve->type)) {
    if (id == MakeFourCC("@cfl")) {
      ChunkWriteHeader(s, id, std::uint32_t(4 * KeyCount(curve)));
      for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) Atlas::Strm_Write32(s, k->tangentFlags);
    } else {
      WritePackedField(s, curve, id);
    }
  }
  form.Complete();
}

// The body is raw data and not chunks: three 32-bit words, of which the first is the entry count
// and the last the entry size, then the entries. Ten entries make 12 + 140 = 152 bytes. The curve
// must have a frame table.
void WriteSampleArray(Strm_Stream& s, const CurveBlock* curve) {
  const FrameTable& table = *curve->frameTable;
  FormScope form(s, MakeFourCC("ffff"));
  Atlas::Strm_Write32(s, std::uint32_t(table.size()));
  Atlas::Strm_Write32(s, 1);
  Atlas::Strm_Write32(s, kSampleEntryBytes);
  for (const FrameEntry& e : table) {
    Atlas::Strm_Write16(s, std::uint16_t(e.flags));
    Atlas::Strm_Write32(s, std::uint32_t(e.frame));
    Atlas::Strm_WriteDouble(s, e.value);
  }
  form.Complete();
}

// ---- Reading -----------------------------------------------------------------

void ReadChannelList(Strm_Stream& s, std::uint32_t size, Element* element) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("chnl"))) ReadChannelForm(b, c.size, element);
  });
}

// Removes the channels below the transform folder first, so that those in the file are created
// afresh instead of matching existing ids. The channel header carries no unit, so the units are
// noted by id before the deletion and put back after the read.
void ReadChannelListReplacingTransform(Strm_Stream& s, std::uint32_t size, Element* element) {
  struct DeclaredUnit {
    std::int32_t id;
    std::int16_t unit;
  };
  std::vector<DeclaredUnit> units;
  if (Channel* folder = Channel_FindById(Element_GetChannels(element), kTransformFolder)) {
    Channel* c = folder;
    for (std::int32_t i = 0; i < folder->descendantCount && (c = Channel_Next(c)); ++i)
      if (const CurveBlock* main = Channel_GetMainCurve(c)) units.push_back({c->id, main->unit});
    Element_SetChannels(element, Channel_DeleteChildren(Element_GetChannels(element), folder, false));
  }
  ReadChannelList(s, size, element);
  for (const DeclaredUnit& d : units) {
    Channel* c = Channel_FindById(Element_GetChannels(element), d.id);
    // Units go back to channels with a scalar part, and its value and speed curves get the same
    // one.
    if (ScalarValue* part = Channel_ScalarPart(c)) part->valueCurve.unit = part->speedCurve.unit = d.unit;
  }
}

// Builds or finds the channel at "hder" and passes later value FORMs to it, so state is carried
// from chunk to chunk. The filter limits which channels take values; the header still creates a
// channel or sets flags for an id outside it. A null filter lets every channel through.
void ReadChannelForm(Strm_Stream& s, std::uint32_t size, Element* element, const std::vector<std::int32_t>* filter) {
  const std::int16_t version = FileVersion();
  std::int32_t parentId = 0, siblingId = 0;
  Channel* channel = nullptr;
  bool ignored = false;
  bool matchedExisting = false;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.id == MakeFourCC("kpar")) {
      parentId = std::int32_t(Atlas::Strm_Read32(b));
    } else if (c.id == MakeFourCC("ksib")) {
      siblingId = std::int32_t(Atlas::Strm_Read32(b));
      // The ignored channel is not in the list, so a channel that followed it is placed by the
      // replacement id instead.
      if (siblingId == kChannelIgnored) siblingId = kChannelTakenFor1980;
    } else if (c.id == MakeFourCC("hder")) {
      std::int32_t id = std::int32_t(Atlas::Strm_Read32(b));
      const std::int16_t valueKind = std::int16_t(Atlas::Strm_Read16(b));
      const std::int16_t group = std::int16_t(Atlas::Strm_Read16(b));
      const std::int16_t selection = std::int16_t(Atlas::Strm_Read16(b));
      std::uint32_t flags = version >= 201 ? Atlas::Strm_Read32(b) : 0;
      // Old ids are renumbered before the ignore test and the lookup below, so both see current
      // numbers. For kind 1, a stored 1040 becomes 1000.
      if (version < 270) id = RemapOldChannelId(Atlas::ObjectNodeKind(element), id);
      const std::int16_t speed = std::int16_t(Atlas::Strm_Read16(b));
      const std::int16_t curveType = std::int16_t(Atlas::Strm_Read16(b));
      Atlas::Strm_Read16(b);  // key count: the curve FORMs carry their own
      FWStr<255> name;
      const std::uint8_t length = Atlas::Strm_Read8(b);
      name.SetLength(length);
      if (length) b.Read(name.Data(), length);
      if (length % 2 == 0) Atlas::Strm_Read8(b);
      if (version >= 205) Atlas::Strm_Read32(b);  // the declaring code's tag of another run
      // Files before version 275 have no such word; their names are treated as shared strings.
      const std::int32_t nameKind = version >= 275 ? std::int32_t(Atlas::Strm_Read32(b)) : 1;
      // The unlocked bit is set for the declaration of a new channel and taken out again when the
      // flags go to an existing one.
      flags = (flags & ~kStoredFlagsCleared) | ChannelCreateUnlockedBit;
      channel = nullptr;
      ignored = id == kChannelIgnored;
      // The channel stays null and the ignored mark is set, so the value FORMs that follow are
      // passed over.
      if (ignored) return;
      Channel* head = Element_GetChannels(element);
      // A channel that already exists takes just the flags from the header. Its kind, group,
      // selection, name and place stay as they are, and the stored ones are dropped.
      if (Channel* existing = Channel_FindById(head, id)) {
        existing->flags = flags & ~ChannelCreateUnlockedBit;
        channel = existing;
        matchedExisting = true;
        return;
      }
      StringTable& names = ChannelNameTable();
      ChannelDeclaration d;
      d.valueKind = valueKind;
      d.id = id;
      d.group = group;
      d.selection = selection;
      // The sign of the index tells the two name tables apart: editable names are held as negative
      // indices, shared strings as positive ones.
      d.nameIndex = std::int16_t(nameKind > 0 ? names.AddString(name) : -names.AddEditable(name));
      d.element = element;
      d.parent = parentId ? Channel_FindById(head, parentId) : nullptr;
      d.flags = flags;
      d.speedOn = speed != 0;
      d.interpolation = curveType;
      channel = Channel_Create(d);
      if (!channel) {
        // A failed creation leaves nobody holding the editable name just added, so it is released
        // here.
        if (d.nameIndex < 0) names.FreeEditable(d.nameIndex);
        return;
      }
      // The sibling only places it inside its parent's run: one outside it
      // (a damaged file, or a folder declared with more channels than the
      // file knew) would split a run.
      Channel* sibling = siblingId ? Channel_FindById(head, siblingId) : nullptr;
      Element_SetChannels(element, ChannelList_Append(head, channel, Channel_InsertionPoint(head, d.parent, sibling)));
    } else if (c.IsForm()) {
      const FourCC type = c.formType;
      std::int16_t kind = -1;
      if (type == MakeFourCC("sngl")) kind = ChannelScalar;
      else if (type == MakeFourCC("cord")) kind = ChannelThree;
      else if (type == MakeFourCC("colr")) kind = ChannelColour;
      // A value FORM that arrives before a usable header has no channel to fill and is skipped.
      if (kind < 0 || !channel || ignored) return;
      if (filter && std::find(filter->begin(), filter->end(), channel->id) == filter->end()) return;
      // A FORM whose kind differs from the channel's is not read, as the parts it would fill are
      // not there; the curve is rebuilt in either case.
      if (kind == channel->valueKind) {
        if (kind == ChannelScalar) ReadScalarValues(b, c.size, channel);
        else if (kind == ChannelThree) ReadVectorValues(b, c.size, channel);
        else ReadColorValues(b, c.size, channel);
      }
      Channel_RebuildCurve(channel);
    }
  });
  // Runs over the element's whole channel list, unless the header matched a channel that was
  // already there.
  if (!matchedExisting) Channel_ResetRefCounts(Element_GetChannels(element));
}

void ReadScalarValues(Strm_Stream& s, std::uint32_t size, Channel* channel) {
  ScalarValue* part = Channel_ScalarPart(channel);
  if (!part) return;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.id == MakeFourCC("lflg")) {
      const bool speed = Atlas::Strm_Read32(b) & 1u;
      // Tests the old flag before SetSpeedFlag overwrites it: keys left from an earlier state are
      // freed when the file says the channel has no speed curve.
      if (part->speedOn && !speed) Curve_FreeKeys(&part->speedCurve);
      SetSpeedFlag(channel, speed);
    } else if (c.IsForm(MakeFourCC("data"))) {
      ReadCurveForm(b, c.size, &part->valueCurve);
    } else if (c.IsForm(MakeFourCC("velo"))) {
      ReadVelocity(b, c.size, channel);
    }
  });
  // Only a key list has a first key to clear; a constant has none.
  if (part->valueCurve.firstKey) part->valueCurve.firstKey->flags &= ~KeyFlatBit;
}

void ReadVectorValues(Strm_Stream& s, std::uint32_t size, Channel* channel) {
  if (!Channel_VectorPart(channel)) return;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.id == MakeFourCC("lflg")) {
      SetSpeedFlag(channel, Atlas::Strm_Read32(b) & 1u);
    } else if (c.IsForm(MakeFourCC("velo"))) {
      // 'velo' is tested before the general FORM branch, because CurveFormsOf does not list it and
      // the loop there would pass over it.
      ReadVelocity(b, c.size, channel);
    } else if (c.IsForm()) {
      for (const CurveForm& f : CurveFormsOf(channel))
        if (c.formType == f.type) ReadCurveForm(b, c.size, Channel_GetCurve(channel, f.component));
    }
  });
}

void ReadColorValues(Strm_Stream& s, std::uint32_t size, Channel* channel) {
  ColourValue* part = Channel_ColourPart(channel);
  if (!part) return;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.id == MakeFourCC("lflg")) {
      // Only the switch is set here; the 'cola' curve is read whether alpha is on or off.
      part->alphaOn = (Atlas::Strm_Read32(b) & 2u) ? 1 : 0;
    } else if (c.IsForm()) {
      for (const CurveForm& f : CurveFormsOf(channel))
        if (c.formType == f.type) ReadCurveForm(b, c.size, Channel_GetCurve(channel, f.component));
    }
  });
}

// Fills the curve chunk by chunk, then does the work that needs it complete: checking the numbers,
// updating the time range, finding the current key and rebuilding a speed curve. Other curve types
// are rebuilt by ReadChannelForm through Channel_RebuildCurve.
void ReadCurveForm(Strm_Stream& s, std::uint32_t size, CurveBlock* curve) {
  const std::int16_t version = FileVersion();
  bool positionRead = false;
  std::uint16_t position = kNoCurrentKey;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) {
      if (c.formType == MakeFourCC("key!")) ReadPackedKeys(b, c.size, curve);
      else if (c.formType == MakeFourCC("ffff")) ReadSampleArray(b, c.size, curve);
      else if (c.formType == MakeFourCC("frm!")) ReadLegacySamples(b, c.size, curve);
      return;
    }
    switch (c.id) {
      case MakeFourCC("tkey"): {
        const std::int16_t type = std::int16_t(Atlas::Strm_Read16(b));
        // A speed curve keeps its type whatever the file says, since the accepted key fields and
        // the rebuild at the end depend on it.
        if (curve->type != CurveSpeed) curve->type = type;
        break;
      }
      case MakeFourCC("flag"): curve->flags = Atlas::Strm_Read16(b); break;
      case MakeFourCC("xtlf"): curve->before = Atlas::Strm_Read32(b); break;
      case MakeFourCC("xtrt"): curve->after = Atlas::Strm_Read32(b); break;
      case MakeFourCC("ckyd"): curve->constant = ChunkReadReal(b, version < 210); break;
      case MakeFourCC("ckyt"): {
        // The chunk size tells a 4-byte float from a full real, whose width then follows the
        // version.
        const double t = c.size == 4 ? double(Atlas::Strm_ReadFloat(b)) : ChunkReadReal(b, version < 210);
        // A constant has no extent, so both ends of its range are the same time.
        curve->startTime = curve->endTime = t;
        break;
      }
      case MakeFourCC("#key"): {
        const std::uint16_t n = Atlas::Strm_Read16(b);
        position = Atlas::Strm_Read16(b);
        positionRead = true;
        // The old keys go first, so the stored ones replace them instead of being appended.
        Curve_FreeKeys(curve);
        if (n < 2) {
          Alert(kAlertNote, kAlertTooFewKeys);
          break;
        }
        bool warned = false;
        for (std::uint32_t i = 0; i < n; ++i) {
          // Keys start blank, with time and value 0 and the type read so far; 'key!' fills them in
          // list order.
          CurveKey* k = Key_Create(0, 0, curve->type);
          if (k) Curve_AppendKey(curve, k);
          else if (!warned) {
            // Shown once for each curve, however many keys fail. The loop goes on, so the curve
            // may end up with fewer keys than the file states.
            Alert(kAlertCaution, kAlertKeyAllocation);
            warned = true;
          }
        }
        break;
      }
      case MakeFourCC("#frm"): {
        const std::int32_t n = std::int32_t(Atlas::Strm_Read32(b));
        // Every entry takes bytes of the samples that fill it: a count the
        // rest of the curve cannot hold is damage.
        if (n > 0) {
          if (std::uint32_t(n) > Atlas::Strm_BytesLeft(s)) throw KeyIOException(4);
          Curve_FrameTableAlloc(curve, n);
        }
        break;
      }
      default: break;
    }
  });
  // Done after the walk, because keys and samples arrive in separate chunks and are complete only
  // now.
  RefuseNonFiniteKeys(*curve);
  if (curve->firstKey) {
    Curve_UpdateTimeRange(curve);
    if (positionRead && position != kNoCurrentKey) {
      CurveKey* k = curve->firstKey;
      // Position 3 takes two steps from the first key. The walk stops at the last key, so position
      // 9 in a curve of 4 keys selects the fourth, and 0 selects the first.
      for (std::uint16_t i = 1; i < position && NextKey(k); ++i) k = NextKey(k);
      curve->currentKey = k;
    }
  }
  if (curve->type == CurveSpeed) {
    // For files up to version 100, bit 0 of the flags is set on the first and last key. This comes
    // before the rebuild below, which therefore sees the changed flags.
    if (version <= 100 && KeyCount(curve) > 1) {
      curve->firstKey->flags |= 1u;
      KeyList_Last(curve->firstKey)->flags |= 1u;
    }
    Curve_RebuildSegments(curve);
  }
}

// One NaN or infinity in a key's time or value, or in a sample's value, rejects the curve with an
// exception; nothing is repaired.
void RefuseNonFiniteKeys(const CurveBlock& curve) {
  for (const CurveKey* k = curve.firstKey; k; k = NextKey(k))
    if (!std::isfinite(k->time) || !std::isfinite(k->value)) throw KeyIOException(5);
  // A frame's sample overrides the curve there, so it is drawn and
  // rendered as a key's value is.
  if (curve.frameTable)
    for (const FrameEntry& e : *curve.frameTable)
      if (!std::isfinite(e.value)) throw KeyIOException(5);
}

void ReadPackedKeys(Strm_Stream& s, std::uint32_t size, CurveBlock* curve) {
  // The fields hold no key count of their own, so "#key" must have created the keys before this
  // FORM is met.
  if (!curve->firstKey) throw KeyIOException(1);
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    // Fields that do not belong to the curve's type are skipped rather than refused: "@ten" in a
    // Hermite curve changes nothing.
    if (c.IsForm() || (!TypeHasField(curve->type, c.id) && c.id != MakeFourCC("@flg"))) return;
    if (c.id == MakeFourCC("@flg")) ReadWordField(b, c.size, curve, false);
    else if (c.id == MakeFourCC("@cfl")) ReadWordField(b, c.size, curve, true);
    else if (const KeyField* field = FindField(c.id)) ReadPackedField(b, c.size, curve, *field);
  });
}

void ReadSampleArray(Strm_Stream& s, std::uint32_t size, CurveBlock* curve) {
  if (size < 4) return;
  const std::int32_t count = std::int32_t(Atlas::Strm_Read32(s));
  if (count <= 0) return;
  // Dividing the size avoids multiplying the count, which could overflow 32 bits: 400,000,000
  // entries of 14 bytes do. With a size of 40, (40 - 12) / 14 leaves room for 2 entries, so a
  // count of 3 throws before any memory is requested.
  if (size < 12 || (size - 12) / kSampleEntryBytes < std::uint32_t(count)) throw KeyIOException(4);
  // The two words after the count are read and dropped; the entry layout is fixed at 14 bytes.
  Atlas::Strm_Read32(s);
  Atlas::Strm_Read32(s);
  FrameTable* table = Curve_FrameTableAlloc(curve, count);
  if (!table) return;
  for (FrameEntry& e : *table) {
    e.flags = std::uint32_t(std::int32_t(std::int16_t(Atlas::Strm_Read16(s))));
    e.frame = std::int32_t(Atlas::Strm_Read32(s));
    e.value = Atlas::Strm_ReadDouble(s);
  }
}

void ReadLegacySamples(Strm_Stream& s, std::uint32_t size, CurveBlock* curve) {
  // The table must have been allocated by an earlier "#frm" chunk, which gives the entry count;
  // without it the samples are ignored.
  if (!Curve_HasFrameTable(curve)) return;
  FrameTable& table = *curve->frameTable;
  // Each chunk holds one column of the table, either values, flags or frame numbers, and starts at
  // the first entry again.
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    const bool values = c.id == MakeFourCC("@dat"), flags = c.id == MakeFourCC("@flg"),
               index = c.id == MakeFourCC("@idx");
    if (c.IsForm() || !(values || flags || index) || c.size < 2) return;
    const std::uint16_t kind = Atlas::Strm_Read16(b);
    // Kind 2 is a double and kind 3 a signed 16-bit integer; any other kind is read as a signed
    // 32-bit integer.
    const std::uint32_t width = kind == 2 ? 8 : kind == 3 ? 2 : 4;
    std::int64_t budget = std::int64_t(c.size) - 2;
    auto readValue = [&]() -> double {
      budget -= width;
      if (budget < 0) throw KeyIOException(4);
      if (kind == 2) return Atlas::Strm_ReadDouble(b);
      if (kind == 3) return std::int16_t(Atlas::Strm_Read16(b));
      return std::int32_t(Atlas::Strm_Read32(b));
    };
    std::uint32_t repeat = 0;
    // Once set, each remaining entry has its own value with no count before it. A count of 0 or
    // 0xFFFF sets it: the stream 3, 7, 0xFFFF, 8, 9 fills five entries with 7, 7, 7, 8, 9.
    bool single = false;
    double value = 0;
    for (FrameEntry& e : table) {
      if (single) {
        value = readValue();
      } else if (repeat > 0) {
        --repeat;
      } else {
        budget -= 2;
        if (budget < 0) throw KeyIOException(4);
        const std::uint16_t count = Atlas::Strm_Read16(b);
        if (count == 0xFFFF || count == 0) {
          budget += 2;
          single = true;
        } else {
          repeat = count - 1u;
        }
        value = readValue();
      }
      if (values) e.value = value;
      else if (flags) e.flags = std::uint32_t(std::int32_t(std::floor(value)));
      else e.frame = std::int32_t(std::floor(value));
    }
  });
}

// Each id is mapped in one step and must not be mapped twice: for kind 1, 1040 becomes 1000, and a
// second pass would turn that into 1010. Kinds without a case keep their ids.
std::int32_t RemapOldChannelId(std::int32_t kind, std::int32_t id) {
  switch (kind) {
    case 1:
      switch (id) {
        case 1000: return 1010;
        case 1010: return 1100;
        case 1020: return 1110;
        case 1030: return 2000;
        case 1040: return 1000;
        default: return id;
      }
    case 4:
      // The single ids are settled before the ranges below, which overlap them: 2080 becomes 1000
      // here, where the range would have made it 2160.
      switch (id) {
        case 1000: return 1010;
        case 1010: return 1100;
        case 2080: return 1000;
        case 3000: return 1110;
        default: break;
      }
      // The ranges shift whole blocks: 1020 becomes 2000, 2000 becomes 2080 and 3010 becomes 2180.
      // Ids outside them stay as they are.
      if (id >= 1020 && id <= 1999) return id + 980;
      if (id >= 2000 && id <= 2999) return id + 80;
      if (id >= 3010 && id <= 3999) return id - 830;
      return id;
    case 5:
    case 6:
      switch (id) {
        case 1000: return 1010;
        case 1010: return 1020;
        case 1020: return 1120;
        case 1030: return 1130;
        case 1040: return 1140;
        case 1050: return 1200;
        case 1060: return 1210;
        case 1070: return 1220;
        case 1080: return 1000;
        default: return id;
      }
    case 10:
      switch (id) {
        case 1000: return 1010;
        case 1020: return 1120;
        case 1030: return 1130;
        case 1040: return 1140;
        case 1050: return 1200;
        case 1060: return 1210;
        case 1070: return 1220;
        // Unlike the other kinds, an id not listed here is moved and not kept: 1010 becomes 1930.
        default: return id + 920;
      }
    default:
      return id;
  }
}
