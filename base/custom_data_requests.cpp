/*
 * Serves gradient and graph records to plug-ins through two numbered-request functions. Each entry
 * point refuses an unknown number, passes 101 to Destroy before looking into the record, tests the
 * handle, answers the codes whose meaning differs between the two kinds, and hands the rest to
 * Common. Common is one template for both record types; the small overloads above it hide the
 * differences in member names and key layout. Made links creation and destruction: 100 enters a
 * record there and 101 takes it out. madeLock covers only that set, not the records' contents.
 */
#include "base/custom_data_requests.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "base/custom_streams.h"
#include "base/gradient_data.h"

namespace {

constexpr std::int32_t kDone = 0, kBadHandle = -1, kUnknown = -2, kRange = -3, kBuffer = -4, kNoMemory = -5;

// Points cross the buffer field by field: a plug-in's buffer may sit at any
// address.
void Put(void* buffer, std::size_t at, const void* value, std::size_t n) {
  std::memcpy(static_cast<unsigned char*>(buffer) + at, value, n);
}
void Take(const void* buffer, std::size_t at, void* value, std::size_t n) {
  std::memcpy(value, static_cast<const unsigned char*>(buffer) + at, n);
}

// Writes 24 bytes from i * kKeyBytes: position at 0, the sixteen bytes of component at 4, flags at
// 20. TakeGradientKey reads the same offsets, so the two must change together.
void PutKey(void* buffer, std::size_t i, const GradientKey& k) {
  const std::size_t at = i * GradientData::kKeyBytes;
  Put(buffer, at, &k.position, 4);
  Put(buffer, at + 4, k.component, 16);
  Put(buffer, at + 20, &k.flags, 4);
}
GradientKey TakeGradientKey(const void* buffer, std::size_t i) {
  GradientKey k{};
  const std::size_t at = i * GradientData::kKeyBytes;
  Take(buffer, at, &k.position, 4);
  Take(buffer, at + 4, k.component, 16);
  Take(buffer, at + 20, &k.flags, 4);
  return k;
}
void PutKey(void* buffer, std::size_t i, const GraphKey& k) {
  const std::size_t at = i * GraphData::kKeyBytes;
  Put(buffer, at, &k.x, 4);
  Put(buffer, at + 4, &k.y, 4);
  Put(buffer, at + 8, &k.flags, 4);
}
GraphKey TakeGraphKey(const void* buffer, std::size_t i) {
  GraphKey k{};
  const std::size_t at = i * GraphData::kKeyBytes;
  Take(buffer, at, &k.x, 4);
  Take(buffer, at + 4, &k.y, 4);
  Take(buffer, at + 8, &k.flags, 4);
  return k;
}
// The unnamed record pointer is not read; its type alone lets Common pick the key layout.
GradientKey TakeKey(const GradientData*, const void* buffer, std::size_t i) { return TakeGradientKey(buffer, i); }
GraphKey TakeKey(const GraphData*, const void* buffer, std::size_t i) { return TakeGraphKey(buffer, i); }

GradientKey* Keys(GradientData* d) { return d->keys; }
GraphKey* Keys(GraphData* d) { return d->points; }
std::int32_t& Room(GradientData* d) { return d->maximum; }
std::int32_t& Room(GraphData* d) { return d->capacity; }

bool Insert(GradientData* d, std::int32_t index) { return d->InsertSlot(index); }
bool Insert(GraphData* d, std::int32_t index) { return d->InsertSlot(index); }

bool Fit(GradientData* d, std::int32_t n) { return d->SetCount(n); }
bool Fit(GraphData* d, std::int32_t n) { return d->ResizeClamped(n); }

// The records request 100 made and 101 has not yet freed.  A plug-in may
// pass 101 a record a control or a shader owns, or one it freed before:
// only a record made here is freed, once.
std::mutex madeLock;
std::unordered_set<const void*>& Made() {
  static std::unordered_set<const void*> made;
  return made;
}

// Request 101, answered before the record is read: a freed one must not be.
template <class Data>
std::int32_t Destroy(Data* d, const void* buffer) {
  {
    // The lookup and the erase share one lock, so of two threads destroying the same record only
    // one gets through. A buffer given by mistake returns before the erase, and the record stays
    // registered for a later call.
    const std::lock_guard<std::mutex> lock(madeLock);
    if (!d || !Made().count(d)) return kBadHandle;
    if (buffer) return kBuffer;
    Made().erase(d);
  }
  delete d;
  return kDone;
}

// The requests both kinds answer alike.  `bufferless` lists the codes whose
// buffer must be null; `streamError` is the kind's code for a failed serial
// read or write.
template <class Data>
std::int32_t Common(Data* d, std::int32_t request, std::int32_t index, void* buffer, bool bufferless,
                    std::int32_t streamError) {
  // Creation needs a null handle; the new record's address comes back through the buffer, which
  // must have room for a pointer. The record is registered before its address is written out, so
  // the plug-in never holds one that 101 does not know yet.
  if (request == 100) {
    if (d) return kBadHandle;
    if (!buffer) return kBuffer;
    Data* made = new (std::nothrow) Data;
    if (!made || !made->IsValid()) {
      delete made;
      return kNoMemory;
    }
    {
      const std::lock_guard<std::mutex> lock(madeLock);
      Made().insert(made);
    }
    Put(buffer, 0, &made, sizeof made);
    return kDone;
  }
  if (!d || !d->IsKnown()) return kBadHandle;
  if (bufferless != (buffer == nullptr)) return kBuffer;
  // A record whose read failed may still be destroyed (101, above) and reset
  // (the kinds' own codes); every other request needs a valid one.
  if (!d->IsValid()) return kBadHandle;
  switch (request) {
    case 204: {
      const std::int32_t size = d->GetStreamSize();
      Put(buffer, 0, &size, 4);
      return kDone;
    }
    case 205: {
      // Here index is the buffer's length in bytes: if the record needs 100, an index of 99 is
      // refused before anything is written.
      if (index < d->GetStreamSize()) return streamError;
      CMemStream s(buffer, index);
      d->Write(s);
      return s.Error() == 0 ? kDone : streamError;
    }
    case 206: {
      if (index < 0) return streamError;
      CMemStream s(buffer, index);
      return d->Read(s) ? kDone : streamError;
    }
    case 207:
      Put(buffer, 0, &d->count, 4);
      return kDone;
    case 208:
      if (index < 0 || index >= d->count) return kRange;
      PutKey(buffer, 0, Keys(d)[index]);
      return kDone;
    case 209:
      if (index < 0 || index >= d->count) return kRange;
      Keys(d)[index] = TakeKey(d, buffer, 0);
      return kDone;
    case 210: {
      // index must name an existing key: with 3 keys, 3 itself is refused. A full record, its
      // count equal to Room, also gives kRange and not kNoMemory.
      if (index < 0 || index >= d->count || d->count >= Room(d)) return kRange;
      // The key is copied out before the insertion and Keys is asked again after it, so neither
      // step relies on the array staying where it was.
      const auto key = TakeKey(d, buffer, 0);
      if (!Insert(d, index)) return kNoMemory;
      Keys(d)[index] = key;
      return kDone;
    }
    case 211: {
      if (index < 2) return kRange;
      if (!Fit(d, index)) return kNoMemory;
      // The loop follows the count that Fit left, not index, so it fills the keys the record now
      // has.
      for (std::int32_t k = 0; k < d->count; ++k) Keys(d)[k] = TakeKey(d, buffer, std::size_t(k));
      return kDone;
    }
    case 213:
      Put(buffer, 0, &Room(d), 4);
      return kDone;
    case 214: {
      // A maximum below the count would leave a record no request takes:
      // the count follows it down.
      std::int32_t m = 0;
      Take(buffer, 0, &m, 4);
      // A maximum of 1 sent to a record of 5 keys becomes 2, and the count is then cut to 2 as
      // well.
      Room(d) = std::max(m, 2);
      if (d->count > Room(d) && !d->SetCount(Room(d))) return kNoMemory;
      return kDone;
    }
    default:
      return kUnknown;
  }
}

// Delete (212): nothing below three keys or outside the keys; the graph
// keeps its ends.
std::int32_t Delete(GradientData* d, std::int32_t index) {
  // A delete that is turned down still answers kDone: with two keys, any index leaves the record
  // as it was.
  if (d->count < 3 || index < 0 || index >= d->count) return kDone;
  return d->DeleteKey(index) ? kDone : kNoMemory;
}

bool KnownRequest(std::int32_t request) { return request == 100 || request == 101 || (request >= 200 && request <= 214); }

}  // namespace

extern "C" std::int32_t TW_GradientDataRequest(void* data, std::int32_t request, std::int32_t index, void* buffer) {
  auto* d = static_cast<GradientData*>(data);
  if (!KnownRequest(request)) return kUnknown;
  if (request == 101) return Destroy(d, buffer);
  const bool bufferless = request == 101 || request == 203 || request == 212;
  // Request 100 passes with its null handle for Common to judge. For the others d is non-null from
  // here on, which the member calls below depend on.
  if (request != 100 && (!d || !d->IsKnown())) return kBadHandle;
  if (request == 203) {
    if (buffer) return kBuffer;
    return d->Reset() ? kDone : kNoMemory;
  }
  if ((request >= 200 && request <= 202) || request == 212) {
    if (!d->IsValid()) return kBadHandle;
    if (bufferless != (buffer == nullptr)) return kBuffer;
    switch (request) {
      case 200: {
        float x = 0, out[4];
        // The buffer serves both ways: 4 bytes of x come in and 16 bytes of result replace them,
        // so it must hold 16.
        Take(buffer, 0, &x, 4);
        d->Evaluate(x, out);
        Put(buffer, 0, out, sizeof out);
        return kDone;
      }
      case 201:
        Take(buffer, 0, &d->smoothness, 4);
        return kDone;
      case 202:
        Take(buffer, 0, &d->intensity, 4);
        return kDone;
      default:
        return Delete(d, index);
    }
  }
  return Common(d, request, index, buffer, bufferless, kBuffer);
}

extern "C" std::int32_t TW_GraphDataRequest(void* data, std::int32_t request, std::int32_t index, void* buffer) {
  auto* d = static_cast<GraphData*>(data);
  if (!KnownRequest(request)) return kUnknown;
  if (request == 101) return Destroy(d, buffer);
  // The two kinds number their own codes differently: 201 resets a graph and 203 sets its kind,
  // while 203 resets a gradient and 201 sets its smoothness.
  const bool bufferless = request == 101 || request == 201 || request == 212;
  if (request != 100 && (!d || !d->IsKnown())) return kBadHandle;
  if (request == 201) {
    if (buffer) return kBuffer;
    return d->Reset() ? kDone : kNoMemory;
  }
  if (request == 200 || request == 202 || request == 203 || request == 212) {
    if (!d->IsValid()) return kBadHandle;
    if (bufferless != (buffer == nullptr)) return kBuffer;
    switch (request) {
      case 200: {
        float x = 0;
        Take(buffer, 0, &x, 4);
        const float y = d->Evaluate(x);
        Put(buffer, 0, &y, 4);
        return kDone;
      }
      case 202:
        Put(buffer, 0, &d->kind, 4);
        return kDone;
      case 203: {
        std::int32_t m = 0;
        Take(buffer, 0, &m, 4);
        d->SetKind(m);
        return kDone;
      }
      default:
        d->DeletePoint(index);
        return kDone;
    }
  }
  return Common(d, request, index, buffer, bufferless, kRange);
}
