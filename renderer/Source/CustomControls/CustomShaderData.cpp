/*
 * Turns the 32-bit slots named by a shader's relocation table into pointers and owns the objects
 * decoded for them. InitRelocationSHA2 reads the table through Entries, checks and widens the
 * slots, then binds each to a decoded object, to bytes inside the table or to null. Decoded
 * objects go on one global list through Add2CustomList and stay valid until
 * ReleaseShaderCustomData. After an instance block is copied, RebaseShaderCustomData shifts the
 * pointers that lead into the old block.
 */
#include "renderer/Source/CustomControls/CustomShaderData.h"

#include <cstring>
#include <new>
#include <vector>

#include "base/custom_streams.h"
#include "base/fourcc.h"
#include "base/gradient_data.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr ModuleTag kShaderTag = Atlas::MakeFourCC("SCAL");

struct CustomDataNode {
  std::int32_t kind;
  void* object;
  CustomDataNode* next;
};
CustomDataNode* gCustomData = nullptr;

// Entries follow each other without padding, so their words need not be aligned; memcpy reads them
// at any address.
std::uint32_t Word(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void SetWord(unsigned char* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
std::uint32_t BigWord(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// An entry of the table: where its slot offset sits and where its payload.
struct Entry {
  unsigned char* at;
  std::uint32_t offset;
  std::uint32_t payloadSize;
  unsigned char* payload;
};

// The entries, or false when the table does not hold what it claims.
bool Entries(ShaderRelocationTable* table, std::vector<Entry>* out) {
  auto* bytes = reinterpret_cast<unsigned char*>(table);
  const std::uint64_t total = table->totalSize;
  std::uint64_t at = sizeof(ShaderRelocationTable);
  if (total < at) return false;
  for (std::uint32_t i = 0; i < table->count; ++i) {
    // The cursor never passes the total, so the subtraction cannot wrap. With 20 bytes left, a
    // payload of up to 12 is accepted.
    if (total - at < 8) return false;
    const std::uint32_t size = Word(bytes + at + 4);
    if (size > total - at - 8) return false;
    out->push_back(Entry{bytes + at, Word(bytes + at), size, bytes + at + 8});
    at += 8 + std::uint64_t(size);
  }
  return true;
}

template <class Data>
void* Decode(const Entry& e, std::int32_t kind) {
  Data* d = new (std::nothrow) Data;
  if (!d) return nullptr;
  // The caller decodes only payloads longer than eight bytes, so the reduced size is at least one.
  CMemStream stream(e.payload + 8, e.payloadSize - 8);
  if (!d->Read(stream)) {
    delete d;
    return nullptr;
  }
  // The list owns the object from here. If no node can be had, Add2CustomList deletes it, so it
  // must not be deleted again here.
  return Add2CustomList(d, kind);
}

void DeleteObject(std::int32_t kind, void* object) {
  if (kind == kCustomGraph) delete static_cast<GraphData*>(object);
  if (kind == kCustomGradient) delete static_cast<GradientData*>(object);
}

}  // namespace

bool InitRelocationSHA2(unsigned char* data, std::uint32_t length, ShaderRelocationTable* table) {
  std::vector<Entry> entries;
  if (!Entries(table, &entries)) return false;
  const std::uint64_t grown = 4ull * entries.size();
  if (length < grown) return false;
  // Two slots and a length of 108 mean that 100 bytes were sent; the offsets still refer to those
  // 100.
  const std::uint64_t sent = length - grown;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (std::uint64_t(e.offset) + 4 > sent) return false;
    if (i > 0 && std::uint64_t(e.offset) < std::uint64_t(entries[i - 1].offset) + 4) return false;
    if (e.payloadSize < 8) return false;
  }
  // Widening: each slot becomes eight bytes; the slots before it have grown.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    const std::uint64_t offset = e.offset + 4ull * i;
    const std::uint64_t used = sent + 4ull * i;
    // Offsets 0 and 4 in 8 sent bytes: the first move takes bytes 4 to 7 up to 8, so the second
    // slot is then found at 4 + 4 = 8. Working in ascending order is what makes 4 * i the right
    // shift.
    std::memmove(data + offset + 8, data + offset + 4, used - offset - 4);
    e.offset = static_cast<std::uint32_t>(offset);
    // The table keeps the widened offset because RebaseShaderCustomData reads it later. A table
    // may therefore be processed only once.
    SetWord(e.at, e.offset);
  }
  for (const Entry& e : entries) {
    // The slot stays null for a payload of exactly eight bytes and when decoding fails; neither
    // makes the function return false.
    void* value = nullptr;
    if (e.payloadSize > 8) {
      const std::int32_t kind = static_cast<std::int32_t>(BigWord(e.payload));
      if (kind == kCustomGraph) {
        value = Decode<GraphData>(e, kind);
      } else if (kind == kCustomGradient) {
        value = Decode<GradientData>(e, kind);
      } else {
        // This points into the table itself, which must stay in place as long as the data is used.
        value = e.payload + 8;
      }
    }
    std::memcpy(data + e.offset, &value, sizeof value);
  }
  return true;
}

void* Add2CustomList(void* object, std::int32_t kind) {
  auto* node = static_cast<CustomDataNode*>(AllocateMemoryBlock(sizeof(CustomDataNode)));
  if (!node) {
    UEMemoryError(kShaderTag, 3, sizeof(CustomDataNode), nullptr);
    DeleteObject(kind, object);
    return nullptr;
  }
  *node = CustomDataNode{kind, object, gCustomData};
  gCustomData = node;
  return object;
}

void ReleaseShaderCustomData() {
  while (CustomDataNode* n = gCustomData) {
    gCustomData = n->next;
    DeleteObject(n->kind, n->object);
    ReleaseMemoryBlock(n);
  }
}

std::int32_t ShaderCustomDataCount() {
  std::int32_t n = 0;
  for (const CustomDataNode* c = gCustomData; c; c = c->next) ++n;
  return n;
}

void RebaseShaderCustomData(ShaderInstance* copy, const ShaderInstance* source) {
  auto* table = reinterpret_cast<ShaderRelocationTable*>(copy->Data() + copy->dataSize);
  std::vector<Entry> entries;
  if (!Entries(table, &entries)) return;
  const auto from = reinterpret_cast<std::uintptr_t>(source);
  const auto end = from + source->head.size;
  const auto to = reinterpret_cast<std::uintptr_t>(copy);
  for (const Entry& e : entries) {
    if (std::uint64_t(e.offset) + 8 > std::uint64_t(copy->dataSize)) continue;
    std::uintptr_t value = 0;
    std::memcpy(&value, copy->Data() + e.offset, sizeof value);
    // Null and pointers to listed objects lie outside the source block and are kept, so both
    // copies share the decoded objects. An address 64 bytes into the source becomes one 64 bytes
    // into the copy.
    if (value < from || value >= end) continue;
    value = to + (value - from);
    std::memcpy(copy->Data() + e.offset, &value, sizeof value);
  }
}
