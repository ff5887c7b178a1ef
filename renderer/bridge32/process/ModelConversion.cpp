// The model-data requests of a bridged plug-in, converted between its
// 32-bit records (offsets R) and the renderer's 64-bit request records
// (offsets X).  Each renderer group handed to the plug-in has one entry in
// the group list, whose address is the plug-in's 32-bit handle; the
// attribute and map answers are kept per group and fetched once.
#include <cstring>

#include "base/byte_order.h"
#include "renderer/bridge32/process/BridgeProcess.h"

namespace Bridge32 {
namespace {

using Atlas::LoadLE32;
using Atlas::LoadLE64;
using Atlas::MakeFourCC;
using Atlas::StoreLE32;
using Atlas::StoreLE64;

struct KeptAnswer {
  KeptAnswer* next;
  std::uint32_t code;
  unsigned char* copy;
};

struct GroupEntry {
  std::uint64_t handle;  // the renderer's
  KeptAnswer* data;
  GroupEntry* next;
};

GroupEntry* gGroups = nullptr;

std::uint32_t Address(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// The plug-in's handle names an entry of the list, or nothing.
GroupEntry* LookupGroup(std::uint32_t handle) {
  for (GroupEntry* e = gGroups; e; e = e->next)
    if (Address(e) == handle) return e;
  return nullptr;
}

GroupEntry* FindHandle(std::uint64_t handle) {
  for (GroupEntry* e = gGroups; e; e = e->next)
    if (e->handle == handle) return e;
  return nullptr;
}

// The entry with that renderer handle, made at the head when absent; null
// when memory runs out.
GroupEntry* AddGroup2List(std::uint64_t handle) {
  if (GroupEntry* e = FindHandle(handle)) return e;
  auto* e = static_cast<GroupEntry*>(BudgetAllocate(sizeof(GroupEntry)));
  if (!e) return nullptr;
  e->handle = handle;
  e->data = nullptr;
  e->next = gGroups;
  gGroups = e;
  return e;
}

KeptAnswer* LookupGroupData(GroupEntry* e, std::uint32_t code) {
  for (KeptAnswer* k = e->data; k; k = k->next)
    if (k->code == code) return k;
  return nullptr;
}

KeptAnswer* AddData2Group(GroupEntry* e, std::uint32_t code, const unsigned char* data, std::uint32_t size) {
  auto* k = static_cast<KeptAnswer*>(BudgetAllocate(sizeof(KeptAnswer)));
  if (!k) return nullptr;
  k->copy = static_cast<unsigned char*>(BudgetAllocate(size));
  if (!k->copy) {
    BudgetFree(k);
    return nullptr;
  }
  std::memcpy(k->copy, data, size);
  k->code = code;
  k->next = e->data;
  e->data = k;
  return k;
}

void DeleteGroupData(KeptAnswer* k) {
  while (k) {
    KeptAnswer* next = k->next;
    BudgetFree(k->copy);
    BudgetFree(k);
    k = next;
  }
}

// The group of a record request: a null handle stands for the entry of
// handle 0, made when there is none.
GroupEntry* RecordGroup(const unsigned char* record) {
  const std::uint32_t handle = LoadLE32(record + 4);
  return handle ? LookupGroup(handle) : AddGroup2List(0);
}

// A plug-in handle at R into the renderer's at X: null stays 0, an unknown
// one refuses the request.
bool HandleIn(const unsigned char* record, std::size_t r, unsigned char* x, std::size_t at) {
  const std::uint32_t handle = LoadLE32(record + r);
  if (handle == 0) {
    StoreLE64(x + at, 0);
    return true;
  }
  const GroupEntry* e = LookupGroup(handle);
  if (!e) return false;
  StoreLE64(x + at, e->handle);
  return true;
}

// A renderer handle from a reply into a plug-in handle; false when no
// entry could be made for it.
bool HandleOut(std::uint64_t handle, bool nullForZero, unsigned char* record, std::size_t r) {
  if (handle == 0 && nullForZero) {
    StoreLE32(record + r, 0);
    return true;
  }
  GroupEntry* e = AddGroup2List(handle);
  StoreLE32(record + r, Address(e));
  return e != nullptr;
}

void Copy(unsigned char* to, std::size_t t, const unsigned char* from, std::size_t f, std::size_t n) {
  std::memcpy(to + t, from + f, n);
}

// The least plug-in record each request reads and writes.
std::uint32_t MinimumSize(std::uint32_t code) {
  switch (code) {
    case MakeFourCC("ADDF"): return 28;
    case MakeFourCC("ADDG"): case MakeFourCC("CPYG"): return 16;
    case MakeFourCC("ADDV"): return 116;
    case MakeFourCC("DELG"): return 8;
    case MakeFourCC("DUPG"): return 272;
    case MakeFourCC("GETF"): return 36;
    case MakeFourCC("GETG"): return 408;
    case MakeFourCC("GETV"): return 112;
    case MakeFourCC("GETD"): case MakeFourCC("SETD"): case MakeFourCC("GETC"): return 0;
    default: return 12;  // the record requests
  }
}

}  // namespace

bool BeginCallClient64(std::uint32_t code, std::uint32_t size, unsigned char* R, unsigned char* X,
                       std::uint32_t* length, std::int32_t* answer) {
  *answer = kAnswerInvalid;
  if (size < MinimumSize(code)) return false;
  const std::int32_t fixed = ModelRequestLength(code);
  if (fixed == -1) {
    // 'GETC': the whole record from X+4, if the request area holds it.
    if (size > kModelRequestRoom - 4) return false;
    *length = size + 4;
    std::memset(X, 0, 4);
    std::memcpy(X + 4, R, size);
    return true;
  }
  *length = static_cast<std::uint32_t>(fixed);
  std::memset(X, 0, *length);
  switch (code) {
    case MakeFourCC("ADDF"):
      Copy(X, 8, R, 4, 4);
      StoreLE32(X + 12, Atlas::LoadLE16(R + 8));
      Copy(X, 16, R, 12, 16);
      return true;
    case MakeFourCC("ADDG"):
    case MakeFourCC("CPYG"):
      if (!HandleIn(R, 4, X, 8)) return false;
      Copy(X, 16, R, 8, 4);
      return true;
    case MakeFourCC("ADDV"):
      Copy(X, 8, R, 8, 24);
      Copy(X, 32, R, 32, 4);
      Copy(X, 40, R, 40, 72);
      Copy(X, 112, R, 112, 4);
      return true;
    case MakeFourCC("DELG"):
      return HandleIn(R, 4, X, 8);
    case MakeFourCC("DUPG"):
      if (!HandleIn(R, 4, X, 8)) return false;
      Copy(X, 24, R, 16, 256);
      return true;
    case MakeFourCC("GETF"):
    case MakeFourCC("GETV"):
      if (!HandleIn(R, 4, X, 8)) return false;
      Copy(X, 16, R, 8, 4);
      return true;
    case MakeFourCC("GETG"):
      Copy(X, 8, R, 4, 4);
      return true;
    case MakeFourCC("GETD"):
    case MakeFourCC("SETD"):
      return true;
    default: {
      GroupEntry* e = RecordGroup(R);
      if (!e) {
        *answer = LoadLE32(R + 4) ? kAnswerInvalid : kAnswerNoMemory;
        return false;
      }
      if (const KeptAnswer* k = LookupGroupData(e, code)) {
        StoreLE32(R + 8, Address(k->copy));
        *answer = kAnswerDone;
        return false;
      }
      StoreLE64(X + 8, e->handle);
      return true;
    }
  }
}

std::int32_t FinishCallClient64(std::uint32_t code, unsigned char* R, const unsigned char* X, std::uint32_t m) {
  switch (code) {
    case MakeFourCC("ADDF"):
      Copy(R, 4, X, 8, 4);
      Atlas::StoreLE16(R + 8, static_cast<std::uint16_t>(LoadLE32(X + 12)));
      Copy(R, 12, X, 16, 16);
      return kAnswerDone;
    case MakeFourCC("ADDG"):
    case MakeFourCC("CPYG"):
      Copy(R, 8, X, 16, 4);
      return HandleOut(LoadLE64(X + 24), true, R, 12) ? kAnswerDone : kAnswerNoMemory;
    case MakeFourCC("ADDV"):
      Copy(R, 8, X, 8, 24);
      Copy(R, 32, X, 32, 4);
      Copy(R, 40, X, 40, 72);
      Copy(R, 112, X, 112, 4);
      return kAnswerDone;
    case MakeFourCC("DUPG"):
      return HandleOut(LoadLE64(X + 16), true, R, 8) ? kAnswerDone : kAnswerNoMemory;
    case MakeFourCC("GETF"):
      Copy(R, 12, X, 20, 4);
      Atlas::StoreLE16(R + 16, static_cast<std::uint16_t>(LoadLE32(X + 24)));
      Copy(R, 20, X, 28, 16);
      return kAnswerDone;
    case MakeFourCC("GETG"):
      Copy(R, 4, X, 8, 4);
      Copy(R, 12, X, 24, 12);
      Copy(R, 24, X, 40, 384);
      return HandleOut(LoadLE64(X + 16), false, R, 8) ? kAnswerDone : kAnswerNoMemory;
    case MakeFourCC("GETV"):
      Copy(R, 12, X, 20, 4);
      Copy(R, 16, X, 24, 96);
      return kAnswerDone;
    case MakeFourCC("GETC"):
      // The plug-in's own first word stays; the rest comes back from X+8.
      if (m > 8) std::memcpy(R + 4, X + 8, m - 8);
      return kAnswerDone;
    case MakeFourCC("DELG"):
    case MakeFourCC("GETD"):
    case MakeFourCC("SETD"):
      return kAnswerDone;
    default: {
      const std::uint32_t recordSize = ModelRecordReplySize(code);
      GroupEntry* e = RecordGroup(R);
      if (!e || m != 24 + recordSize) {
        StoreLE32(R + 8, 0);
        return e ? kAnswerInvalid : kAnswerNoMemory;
      }
      const KeptAnswer* k = AddData2Group(e, code, X + 24, recordSize);
      StoreLE32(R + 8, k ? Address(k->copy) : 0);
      return k ? kAnswerDone : kAnswerNoMemory;
    }
  }
}

void FinishHostCallbacks() {
  while (gGroups) {
    GroupEntry* next = gGroups->next;
    DeleteGroupData(gGroups->data);
    BudgetFree(gGroups);
    gGroups = next;
  }
}

}  // namespace Bridge32
