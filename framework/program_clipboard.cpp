/*
 * Keeps text and the program's private blocks on the framework clipboard as two separate classes
 * of item. Writers pick the class by type; readers fetch by class and, for blocks, may compare the
 * stored type as well. ProgramClipboard passes calls from the ClipboardServices interface on to
 * the same free functions, so both routes see one clipboard.
 */
#include "framework/program_clipboard.h"

#include <cstring>

#include "base/byte_order.h"
#include "framework/clipboard_services.h"

TWClipboardData::TWClipboardData(Atlas::FourCC type, std::uint32_t length, const void* bytes)
    : type_(type), bytes_(length) {
  // With length 0 the pointer is not read, so it may be null.
  if (length) std::memcpy(bytes_.data(), bytes, length);
}

void PutClipboardData(Atlas::FourCC type, const void* bytes, std::uint32_t length) {
  if (type == kClipboardTextType)
    FWGetClipboard()->SetData(new FWClipboardText(FWDynamicString(length, bytes)));
  else
    FWGetClipboard()->SetData(new TWClipboardData(type, length, bytes));
}

bool ClipboardHasType(Atlas::FourCC type) {
  if (type == kClipboardTextType) return FWGetClipboard()->Get<FWClipboardText>() != nullptr;
  const TWClipboardData* data = FWGetClipboard()->Get<TWClipboardData>();
  return data && data->GetType() == type;
}

std::uint32_t ClipboardDataSize(Atlas::FourCC type) {
  if (type == kClipboardTextType) {
    const FWClipboardText* text = FWGetClipboard()->Get<FWClipboardText>();
    return text ? text->GetText().Length() : 0;
  }
  // With an 8-byte picked colour held, asking for kValueTableClipType gives 8 here, while
  // ClipboardData gives length 0.
  const TWClipboardData* data = FWGetClipboard()->Get<TWClipboardData>();
  return data ? data->GetLength() : 0;
}

// An empty item and a missing one give the same snapshot; ClipboardHasType tells them apart.
ClipboardSnapshot ClipboardData(Atlas::FourCC type) {
  ClipboardSnapshot snapshot;
  snapshot.type = type;
  const void* source = nullptr;
  if (type == kClipboardTextType) {
    if (const FWClipboardText* text = FWGetClipboard()->Get<FWClipboardText>()) {
      source = text->GetText().Data();
      snapshot.length = text->GetText().Length();
    }
  } else if (const TWClipboardData* data = FWGetClipboard()->Get<TWClipboardData>();
             data && data->GetType() == type) {
    source = data->GetBytes();
    snapshot.length = data->GetLength();
  }
  if (snapshot.length) {
    snapshot.bytes = std::make_unique<std::uint8_t[]>(snapshot.length);
    std::memcpy(snapshot.bytes.get(), source, snapshot.length);
  }
  return snapshot;
}

void ClearClipboard() { FWGetClipboard()->Clear(); }

void PutPickedColor(std::uint32_t pixel) {
  std::uint8_t block[8];
  // For 0xFF102030 the block is 64 00 00 00 FF 10 20 30 in hex.
  Atlas::StoreLE32(block, 100);
  Atlas::StoreBE32(block + 4, pixel);
  PutClipboardData(kPickedColorType, block, sizeof block);
}

namespace {

class ProgramClipboard : public ClipboardServices {
 public:
  std::vector<std::uint8_t> ClipboardData(Atlas::FourCC kind) override {
    // The :: is needed: the unqualified name would find this member and recurse without end.
    ClipboardSnapshot snapshot = ::ClipboardData(kind);
    return std::vector<std::uint8_t>(snapshot.bytes.get(), snapshot.bytes.get() + snapshot.length);
  }
  void PutClipboardData(Atlas::FourCC kind, const void* bytes, std::uint32_t length) override {
    ::PutClipboardData(kind, bytes, length);
  }
};

}  // namespace

void FWInstallProgramClipboard() {
  // Static because its address is what gets installed, so it must outlive this call.
  static ProgramClipboard clipboard;
  Clipboard::Install(&clipboard);
}
