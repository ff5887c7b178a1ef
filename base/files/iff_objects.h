#pragma once
// Additions to the block files of the IFF dispatcher: 'FORM' groups, file
// references ('fref'), strings read into a fixed buffer, and the object ids
// of persistent objects ('oid1' per reference, 'oreg' giving the range of
// ids a file holds, so that ids read from it land in a fresh range), with
// the registry of persistent object types.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/files/iff_dispatcher.h"

class IFFRegistryException : public IFFException {
 protected:
  using IFFException::IFFException;
};

class IFFAlreadyRegisteredIFF : public IFFRegistryException {
 public:
  IFFAlreadyRegisteredIFF() : IFFRegistryException("an IFF block type was registered twice") {}
};
class IFFAlreadyRegisteredType : public IFFRegistryException {
 public:
  IFFAlreadyRegisteredType() : IFFRegistryException("an object type was registered twice") {}
};
class IFFCantFindType : public IFFIOException {
 public:
  IFFCantFindType() : IFFIOException("a persistent object type was not registered with the IFF dispatcher") {}
};
class IFFCantFindIFF : public IFFIOException {
 public:
  IFFCantFindIFF() : IFFIOException("an IFF type was not registered with the IFF dispatcher") {}
};

// 'FORM' groups: the group's type follows the block header.
void IFFBeginForm(FWStream& stream, IFFDispatcher& dispatcher, Atlas::FourCC formType);
void IFFEndForm(FWStream& stream, IFFDispatcher& dispatcher);
// IFFUnexpectedIFF unless the next block is a 'FORM'; answers its type.
// The block stays open until IFFEndFormRead.
Atlas::FourCC IFFReadForm(FWStream& stream, IFFDispatcher& dispatcher, std::uint32_t& size);
void IFFEndFormRead(FWStream& stream, IFFDispatcher& dispatcher, std::uint32_t size);

// 'fref': version 1, the path as a 'strg' block, a flag byte.
void IFFWriteFileRef(FWStream& stream, IFFDispatcher& dispatcher, const FWString& path, bool flag);
void IFFReadFileRef(FWStream& stream, IFFDispatcher& dispatcher, FWString& path, bool& flag);

// A 'strg' block into a buffer of `capacity` bytes (a terminating NUL
// included): a longer text is cut and the rest of the block skipped.
void IFFReadStringInto(FWStream& stream, IFFDispatcher& dispatcher, char* buffer, std::uint32_t capacity);

// Object ids of one file.  Writing: 'oreg' goes first with placeholders,
// each 'oid1' notes its id, and FinishWrite fills in the lowest and highest.
// Reading: 'oreg' moves the ids that follow into a range not used before,
// and FinishRead runs the registered fix-ups.
class IFFObjectIds {
 public:
  void WriteRegistry(FWStream& stream, IFFDispatcher& dispatcher);
  void WriteId(FWStream& stream, IFFDispatcher& dispatcher, std::uint32_t id);
  void FinishWrite(FWStream& stream);

  void ReadRegistry(FWStream& stream, IFFDispatcher& dispatcher);
  // The id as this process numbers it.
  std::uint32_t ReadId(FWStream& stream, IFFDispatcher& dispatcher);
  // Run once the objects are all read (references resolved by id).
  void AddFixup(std::function<void()> fixup) { fixups_.push_back(std::move(fixup)); }
  void FinishRead();

  std::uint32_t NextFreeId() const { return nextFree_; }
  std::int64_t Offset() const { return offset_; }

 private:
  std::uint32_t lowest_ = 0, highest_ = 0;
  bool any_ = false;
  std::int64_t placeholder_ = -1;
  std::uint32_t nextFree_ = 1;
  std::int64_t offset_ = 0;
  std::vector<std::function<void()>> fixups_;
};

// The base of persistent objects: writing, reading and sizing do nothing by
// default; a class registers its type once.
class IFFInterface {
 public:
  virtual ~IFFInterface() = default;
  virtual void Write(FWStream&, IFFDispatcher&) {}
  virtual void Read(FWStream&, IFFDispatcher&) {}
  virtual std::uint32_t Size() { return 0; }
};

struct IFFTypeInfo {
  Atlas::FourCC type = 0;
  std::string name;
  std::function<IFFInterface*()> create;
};
// IFFAlreadyRegisteredType for a type registered before.
void IFFRegisterType(const IFFTypeInfo& info);
void IFFUnregisterType(Atlas::FourCC type);
// IFFCantFindType when the type was never registered.
const IFFTypeInfo& IFFFindType(Atlas::FourCC type);
