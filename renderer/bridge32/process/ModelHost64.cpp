// The callback of the bridged plug-in: model data goes to the renderer
// through the client; memory, the instance data and the answers that need
// nothing of the renderer are given here, in the plug-in's address space.
#include <cstring>
#include <mutex>
#include <vector>

#include "base/byte_order.h"
#include "plugins/abi/plugin_records32.h"
#include "renderer/bridge32/process/BridgeProcess.h"
#include "renderer/process/HostCallRecord.h"

namespace Bridge32 {
namespace {

using Atlas::MakeFourCC;

// Plug-in records hold addresses as 32-bit words. The cast here and the one in Pointer undo each
// other because the bridge process itself has 32-bit pointers.
std::uint32_t Address(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }
void* Pointer(std::uint32_t a) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(a)); }

// Blocks given by 'MMAL' (released by 'FINI') and 'PMAL' (kept while the
// process lives); only these are resized or freed.
std::vector<void*> gRunBlocks, gPermanentBlocks;

// Drops the address from the list but leaves the block itself alone. A false answer means the list
// never gave out this address or has already let it go, and callers then refuse the request.
bool Forget(std::vector<void*>& list, void* block) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == block) {
      list.erase(it);
      return true;
    }
  return false;
}

// Serves both new blocks and resizes: a zero b->block asks for a new one, any other address must
// be in this same list. A 'PMAL' block handed to 'MMAL' is therefore answered with kAnswerInvalid.
std::int32_t MemoryAllocate(std::vector<void*>& list, std::uint32_t size, void* block) {
  if (size < sizeof(Host32MemAllocBlock)) return kAnswerInvalid;
  auto* b = static_cast<Host32MemAllocBlock*>(block);
  if (b->size < 0) return kAnswerInvalid;
  void* old = Pointer(b->block);
  // The old address leaves the list before the resize, since the block may move and a stale entry
  // would later be freed.
  if (old && !Forget(list, old)) return kAnswerInvalid;
  void* p = BudgetResize(old, static_cast<std::size_t>(b->size));
  if (!p) {
    // A failed resize is taken to leave the old block in place, so it is listed again and b->block
    // keeps its address.
    if (old) list.push_back(old);
    return kAnswerNoMemory;
  }
  list.push_back(p);
  b->block = Address(p);
  return kAnswerDone;
}

// Zeroing b->block makes a repeated call with the same record stop at the null test.
std::int32_t MemoryFree(std::vector<void*>& list, std::uint32_t size, void* block) {
  if (size < sizeof(Host32MemFreeBlock)) return kAnswerInvalid;
  auto* b = static_cast<Host32MemFreeBlock*>(block);
  void* p = Pointer(b->block);
  if (!p || !Forget(list, p)) return kAnswerInvalid;
  BudgetFree(p);
  b->block = 0;
  return kAnswerDone;
}

// 'ALOC': a block whose size changes is resized; its address is written back.
std::int32_t Allocate(std::uint32_t size, void* block) {
  if (size < sizeof(Host32AllocBlock)) return kAnswerInvalid;
  auto* b = static_cast<Host32AllocBlock*>(block);
  // Both sizes are checked before either block is touched, so a negative one changes nothing.
  if (b->dataSize < 0 || b->secondSize < 0) return kAnswerInvalid;
  std::uint32_t dataSize = 0, secondSize = 0;
  void* data = InstanceData(&dataSize);
  void* second = SecondInstanceData(&secondSize);
  // A block whose size is unchanged is skipped and its address field is not written. With 100
  // bytes held, a request for 200 resizes, one for 0 frees the block and writes address 0, and one
  // for 100 does nothing.
  if (static_cast<std::uint32_t>(b->dataSize) != dataSize) {
    void* p = b->dataSize == 0 ? nullptr : BudgetResize(data, static_cast<std::size_t>(b->dataSize));
    if (b->dataSize != 0 && !p) return kAnswerNoMemory;
    if (b->dataSize == 0) BudgetFree(data);
    data = p;
    dataSize = static_cast<std::uint32_t>(b->dataSize);
    b->data = Address(data);
  }
  if (static_cast<std::uint32_t>(b->secondSize) != secondSize) {
    void* p = b->secondSize == 0 ? nullptr : BudgetResize(second, static_cast<std::size_t>(b->secondSize));
    if (b->secondSize != 0 && !p) {
      // The first block may already have moved or been freed, so its new state is stored even
      // though the request fails. Without this the next selector's header would carry the old
      // address.
      SetInstanceData(data, dataSize, second, secondSize);
      return kAnswerNoMemory;
    }
    if (b->secondSize == 0) BudgetFree(second);
    second = p;
    secondSize = static_cast<std::uint32_t>(b->secondSize);
    b->secondData = Address(second);
  }
  // The header of the running call is not rewritten; CallPlugin puts these addresses into the next
  // one.
  SetInstanceData(data, dataSize, second, secondSize);
  return kAnswerDone;
}

// 'STAT' runs in the client, on the block widened to the 64-bit layout.
std::int32_t Status(std::uint32_t size, void* block) {
  if (size < sizeof(Host32StatusBlock)) return kAnswerInvalid;
  unsigned char wide[kStatusRecordSize] = {0};
  // The fields shift by four bytes: what the plug-in has at offset 4 goes to offset 8, and the
  // first eight bytes stay zero.
  std::memcpy(wide + 8, static_cast<unsigned char*>(block) + 4, sizeof(Host32StatusBlock) - 4);
  const Frame answer = AskClient(kFrameStatus, wide, sizeof wide);
  // Set whatever the client answers; no other field of the plug-in's block changes.
  static_cast<Host32StatusBlock*>(block)->nextUpdate = 1;
  return static_cast<std::int32_t>(Atlas::LoadLE32(answer.body + kAnswerResultAt));
}

// Compares with -2 alone, because -1 is a valid result: it marks 'GETC', whose length depends on
// the record.
bool IsModelData(std::uint32_t code) { return ModelRequestLength(code) != -2; }

// The codes this callback answers ('CHEK').
bool Handled(std::uint32_t code) {
  // A code listed here also needs a case in ModelHost64, or its default branch answers it as done.
  // 'EXUV' is listed for 'CHEK' only, as the callback returns before asking about it.
  switch (code) {
    case MakeFourCC("CHEK"): case MakeFourCC("CREA"): case MakeFourCC("FREE"): case MakeFourCC("MMAL"):
    case MakeFourCC("MFRE"): case MakeFourCC("PMAL"): case MakeFourCC("PFRE"): case MakeFourCC("ALOC"):
    case MakeFourCC("STAT"): case MakeFourCC("ORES"): case MakeFourCC("CRES"): case MakeFourCC("RSET"):
    case MakeFourCC("EXUV"):
      return true;
    default:
      return IsModelData(code);
  }
}

// These four codes still work after an abort, so a plug-in can free its blocks while it backs out.
// 'ALOC' is not among them.
bool IsMemoryCode(std::uint32_t code) {
  return code == MakeFourCC("MMAL") || code == MakeFourCC("MFRE") || code == MakeFourCC("PMAL") ||
         code == MakeFourCC("PFRE");
}

// Builds the request in one static buffer, which is sound only while the caller holds the host
// call lock.
std::int32_t ModelData(std::uint32_t code, std::uint32_t size, void* block) {
  static unsigned char body[kModelRecordAt + kModelRequestRoom];
  std::uint32_t length = 0;
  std::int32_t answer = 0;
  auto* record = static_cast<unsigned char*>(block);
  // False means the request is settled here, either refused or met from a kept answer, and nothing
  // is sent.
  if (!BeginCallClient64(code, size, record, body + kModelRecordAt, &length, &answer)) return answer;
  Atlas::StoreLE32(body + kModelCodeAt, code);
  Atlas::StoreLE32(body + kModelLengthAt, length);
  // Only the filled part of the buffer is sent: a 'GETC' record of 100 bytes has length 104, plus
  // the kModelRecordAt bytes in front.
  const Frame reply = AskClient(kFrameModelData, body, kModelRecordAt + length, 0, code, length);
  answer = static_cast<std::int32_t>(Atlas::LoadLE32(reply.body + kAnswerResultAt));
  // When the renderer refuses, the plug-in's record stays as it was.
  if (answer != 0) return answer;
  return FinishCallClient64(code, record, reply.body + kAnswerDataAt, Atlas::LoadLE32(reply.body + kAnswerLengthAt));
}

}  // namespace

void ReleasePluginBlocks() {
  for (void* p : gRunBlocks) BudgetFree(p);
  // Without the clear, a later 'MFRE' could free one of these addresses again.
  gRunBlocks.clear();
}

std::int32_t ModelHost64(std::uint32_t code, std::uint32_t size, void* block) {
  // One request on the channel at a time: a plug-in thread's host-API call
  // takes the same lock, and an answer lives in the receive buffer until
  // the callback has read it.
  const std::lock_guard<std::recursive_mutex> turn(HostCallLock());
  if (code == MakeFourCC("EXUV")) return kAnswerNotSupported;
  // The order of these tests decides the answer: after an abort even an unknown code or a null
  // block gets kAnswerAborted, while 'EXUV' keeps its own answer.
  if (BridgeAborted() && !IsMemoryCode(code)) return kAnswerAborted;
  if (!Handled(code)) return kAnswerUnsupported;
  if (!block) return kAnswerInvalid;
  // Only these requests need the client. Memory, 'ALOC' and 'CHEK' are also answered outside a
  // call.
  if ((IsModelData(code) || code == MakeFourCC("STAT")) && !InCall()) return kAnswerInvalid;
  if (IsModelData(code)) return ModelData(code, size, block);
  switch (code) {
    case MakeFourCC("CHEK"):
      if (size < sizeof(Host32CheckBlock)) return kAnswerInvalid;
      return Handled(static_cast<Host32CheckBlock*>(block)->code) ? kAnswerDone : kAnswerInvalid;
    case MakeFourCC("CREA"):
      if (size < sizeof(Host32CreatorBlock)) return kAnswerInvalid;
      static_cast<Host32CreatorBlock*>(block)->kind = MakeFourCC("TWAR");
      return kAnswerDone;
    case MakeFourCC("FREE"): {
      if (size < sizeof(Host32FreeMemoryBlock)) return kAnswerInvalid;
      const std::size_t left = BudgetLeft();
      // The field is signed, so 3 GiB left is reported as 2147483647.
      static_cast<Host32FreeMemoryBlock*>(block)->limit =
          static_cast<std::int32_t>(left > 0x7fffffffu ? 0x7fffffffu : left);
      return kAnswerDone;
    }
    case MakeFourCC("MMAL"): return MemoryAllocate(gRunBlocks, size, block);
    case MakeFourCC("MFRE"): return MemoryFree(gRunBlocks, size, block);
    case MakeFourCC("PMAL"): return MemoryAllocate(gPermanentBlocks, size, block);
    case MakeFourCC("PFRE"): return MemoryFree(gPermanentBlocks, size, block);
    case MakeFourCC("ALOC"): return Allocate(size, block);
    case MakeFourCC("STAT"): return Status(size, block);
    default: return size >= 4 ? kAnswerDone : kAnswerInvalid;  // 'ORES', 'CRES', 'RSET'
  }
}

}  // namespace Bridge32
