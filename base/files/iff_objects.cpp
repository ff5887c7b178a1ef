/*
 * Builds forms, file references and object id blocks on the dispatcher, and keeps one process-wide
 * table of types by code. Ids depend on call order. When writing, WriteRegistry reserves two
 * words, WriteId tracks the lowest and highest id, and FinishWrite patches them in. When reading,
 * ReadRegistry reserves a range of new ids, ReadId shifts stored ids into it, and FinishRead runs
 * the waiting fixups.
 */
#include "base/files/iff_objects.h"

#include <algorithm>
#include <map>

namespace {

constexpr Atlas::FourCC kForm = Atlas::MakeFourCC("FORM");
constexpr Atlas::FourCC kFileRef = Atlas::MakeFourCC("fref");
constexpr Atlas::FourCC kString = Atlas::MakeFourCC("strg");
constexpr Atlas::FourCC kObjectId = Atlas::MakeFourCC("oid1");
constexpr Atlas::FourCC kRegistry = Atlas::MakeFourCC("oreg");

std::uint32_t OpenBlock(FWStream& stream, IFFDispatcher& dispatcher, Atlas::FourCC expected) {
  Atlas::FourCC type = 0;
  std::uint32_t size = 0;
  dispatcher.BeginRead(stream, type, size);
  if (type != expected) throw IFFUnexpectedIFF();
  if (std::int64_t(size) > stream.GetSize() - stream.GetPosition()) throw IFFUnexpectedSize();
  return size;
}

// Created on first use, so types can be registered even from the static initialisers of other
// source files.
std::map<Atlas::FourCC, IFFTypeInfo>& Types() {
  static std::map<Atlas::FourCC, IFFTypeInfo> types;
  return types;
}

}  // namespace

void IFFBeginForm(FWStream& stream, IFFDispatcher& dispatcher, Atlas::FourCC formType) {
  dispatcher.BeginWrite(stream, kForm);
  stream.WriteUInt32(formType);
}

void IFFEndForm(FWStream& stream, IFFDispatcher& dispatcher) { dispatcher.EndWrite(stream, kForm); }

// The size handed back includes the four bytes of the form type read here, and IFFEndFormRead
// needs it unchanged.
Atlas::FourCC IFFReadForm(FWStream& stream, IFFDispatcher& dispatcher, std::uint32_t& size) {
  size = OpenBlock(stream, dispatcher, kForm);
  if (size < 4) throw IFFUnexpectedSize();
  return stream.ReadUInt32();
}

void IFFEndFormRead(FWStream& stream, IFFDispatcher& dispatcher, std::uint32_t size) {
  dispatcher.EndRead(stream, kForm, size);
}

void IFFWriteFileRef(FWStream& stream, IFFDispatcher& dispatcher, const FWString& path, bool flag) {
  dispatcher.Undoing(stream, [&] {
    dispatcher.BeginWrite(stream, kFileRef);
    stream.WriteUInt8(1);
    // The string is a complete nested block, so its header counts towards this one: a 2-character
    // path takes 8 + 1 + 2 = 11 bytes, and the version and flag bytes make the size 13.
    IFFWriteString(stream, dispatcher, path);
    stream.WriteUInt8(flag ? 1 : 0);
    dispatcher.EndWrite(stream, kFileRef);
  });
}

void IFFReadFileRef(FWStream& stream, IFFDispatcher& dispatcher, FWString& path, bool& flag) {
  dispatcher.Undoing(stream, [&] {
    const std::uint32_t size = OpenBlock(stream, dispatcher, kFileRef);
    if (size < 2) throw IFFUnexpectedSize();
    if (stream.ReadUInt8() != 1) throw IFFUnknownVersion();
    IFFReadString(stream, dispatcher, path);
    flag = stream.ReadUInt8() != 0;
    dispatcher.EndRead(stream, kFileRef, size);
  });
}

void IFFReadStringInto(FWStream& stream, IFFDispatcher& dispatcher, char* buffer, std::uint32_t capacity) {
  if (capacity == 0) throw IFFUnexpectedSize();
  dispatcher.Undoing(stream, [&] {
    const std::uint32_t size = OpenBlock(stream, dispatcher, kString);
    if (size == 0) throw IFFUnexpectedSize();
    if (stream.ReadInt8() != 1) throw IFFUnknownVersion();
    const std::uint32_t length = size - 1;
    // One byte of the buffer is kept for the terminator: 10 characters with a capacity of 8 keep 7
    // and skip 3.
    const std::uint32_t kept = std::min(length, capacity - 1);
    stream.Read(buffer, kept);
    buffer[kept] = '\0';
    // Without this skip, EndRead would find part of the body unread and throw for a shortened
    // string.
    stream.Skip(length - kept);
    dispatcher.EndRead(stream, kString, size);
  });
}

void IFFObjectIds::WriteRegistry(FWStream& stream, IFFDispatcher& dispatcher) {
  dispatcher.BeginWrite(stream, kRegistry);
  stream.WriteUInt8(1);
  // Marks the first of the two words, just after the version byte; FinishWrite puts the lowest id
  // here and the highest four bytes on. Both stay 0 when no id is written.
  placeholder_ = stream.GetPosition();
  stream.WriteUInt32(0);
  stream.WriteUInt32(0);
  dispatcher.EndWrite(stream, kRegistry);
  any_ = false;
  lowest_ = highest_ = 0;
}

void IFFObjectIds::WriteId(FWStream& stream, IFFDispatcher& dispatcher, std::uint32_t id) {
  dispatcher.BeginWrite(stream, kObjectId);
  stream.WriteUInt32(id);
  dispatcher.EndWrite(stream, kObjectId);
  // The first id sets both ends; compared with the initial 0 instead, the lowest would stay 0.
  lowest_ = any_ ? std::min(lowest_, id) : id;
  highest_ = any_ ? std::max(highest_, id) : id;
  any_ = true;
}

void IFFObjectIds::FinishWrite(FWStream& stream) {
  if (placeholder_ < 0) return;
  stream.PatchInt32At(placeholder_, std::int32_t(lowest_));
  stream.PatchInt32At(placeholder_ + 4, std::int32_t(highest_));
  // A negative value means nothing is waiting to be patched, so a second call does nothing.
  placeholder_ = -1;
}

void IFFObjectIds::ReadRegistry(FWStream& stream, IFFDispatcher& dispatcher) {
  dispatcher.Undoing(stream, [&] {
    const std::uint32_t size = OpenBlock(stream, dispatcher, kRegistry);
    // One version byte and two 32-bit words.
    if (size != 9) throw IFFUnexpectedSize();
    if (stream.ReadUInt8() != 1) throw IFFUnknownVersion();
    const std::uint32_t lowest = stream.ReadUInt32();
    const std::uint32_t highest = stream.ReadUInt32();
    if (highest < lowest) throw IFFUnexpectedSize();
    dispatcher.EndRead(stream, kRegistry, size);
    // With nextFree_ at 100 and stored ids 5 to 8, the offset is 95, the ids become 100 to 103 and
    // nextFree_ moves to 105. The subtraction is done in 64 bits because lowest may be above
    // nextFree_.
    offset_ = std::int64_t(nextFree_) - lowest;
    nextFree_ += highest - lowest + 2;
  });
}

std::uint32_t IFFObjectIds::ReadId(FWStream& stream, IFFDispatcher& dispatcher) {
  std::uint32_t id = 0;
  dispatcher.Undoing(stream, [&] {
    const std::uint32_t size = OpenBlock(stream, dispatcher, kObjectId);
    if (size != 4) throw IFFUnexpectedSize();
    id = std::uint32_t(std::int64_t(stream.ReadUInt32()) + offset_);
    dispatcher.EndRead(stream, kObjectId, size);
  });
  return id;
}

void IFFObjectIds::FinishRead() {
  // The list is moved out first, so a fixup that adds another does not disturb this loop; the new
  // one waits for the next FinishRead. offset_ still holds while they run.
  std::vector<std::function<void()>> fixups = std::move(fixups_);
  fixups_.clear();
  for (auto& f : fixups) f();
  offset_ = 0;
}

void IFFRegisterType(const IFFTypeInfo& info) {
  // emplace keeps an existing entry, so a duplicate throws and the first registration stands.
  if (!Types().emplace(info.type, info).second) throw IFFAlreadyRegisteredType();
}

void IFFUnregisterType(Atlas::FourCC type) { Types().erase(type); }

// The reference points into the table and holds until this type is unregistered; adding other
// types does not move it.
const IFFTypeInfo& IFFFindType(Atlas::FourCC type) {
  const auto it = Types().find(type);
  if (it == Types().end()) throw IFFCantFindType();
  return it->second;
}
