/*
 * Holds the framework's clipboard items and carries text and images between them and the system
 * clipboard. SetData keeps the list at one item per exact class, and Get relies on that same exact
 * match for its cast. Writing turns the current item into byte offers for named targets. Reading
 * fetches bytes, decodes them and hands a new item to SetData, so a failed fetch or decode leaves
 * the list as it was.
 */
#include "framework/clipboard.h"

#include <cstring>
#include <string>

#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "base/movie/mov_decoded_image.h"
#include "framework/image_codec/png_file.h"
#include "framework/system_clipboard.h"

FWClipboardImage::FWClipboardImage(const ImageBuffer& source)
    : image_(std::make_unique<ImageBuffer>(source.GetRect(), source.GetDepth(), 1)) {
  if (FWDrawContext* context = image_->GetDrawContext(); context && image_->HasPixels())
    context->CopyBits(&source, source.GetRect(), source.GetRect());
}

// Defined here, where ImageBuffer is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
FWClipboardImage::~FWClipboardImage() = default;

// Compares the item's dynamic type, so an item of a derived class is not found under its base
// class.
FWClipboardData* FWClipboard::GetData(const std::type_info& kind) const {
  for (const auto& item : items_)
    if (typeid(*item) == kind) return item.get();
  return nullptr;
}

void FWClipboard::SetData(FWClipboardData* item) {
  // Ownership is taken first, so the item is freed even if adding it to the list throws.
  std::unique_ptr<FWClipboardData> owned(item);
  if (!owned) return;
  for (auto& slot : items_)
    if (typeid(*slot) == typeid(*owned)) {
      slot = std::move(owned);
      return;
    }
  items_.push_back(std::move(owned));
}

namespace {
std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// UTF-8 to Latin-1 for the STRING target; what Latin-1 lacks becomes '?'.
std::string ToLatin1(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = std::uint8_t(utf8[i]);
    if (c < 0x80) {
      out += char(c);
      ++i;
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() && (std::uint8_t(utf8[i + 1]) & 0xC0) == 0x80) {
      // Only lead bytes C2 and C3 reach U+0080 to U+00FF. For C3 A9, (0xC3 & 3) << 6 is 0xC0, and
      // or-ing in 0x29 gives 0xE9.
      out += char(((c & 0x03) << 6) | (std::uint8_t(utf8[i + 1]) & 0x3F));
      i += 2;
    } else {
      // The continuation bytes are skipped as well, so the three bytes E2 82 AC give one '?' and
      // not three.
      out += '?';
      ++i;
      while (i < utf8.size() && (std::uint8_t(utf8[i]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

std::string FromLatin1(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (std::uint8_t c : bytes) {
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Text ends at its first zero, as the system's text always did.
std::string UpToZero(const std::vector<std::uint8_t>& bytes) {
  const auto* begin = reinterpret_cast<const char*>(bytes.data());
  // The size bounds the search, so bytes without a zero are taken whole and not read past.
  return std::string(begin, strnlen(begin, bytes.size()));
}
}  // namespace

void FWClipboard::WriteSystemClipboard(std::vector<FWClipboardOffer> privateOffers) {
  std::vector<FWClipboardOffer> offers;
  if (const auto* text = Get<FWClipboardText>()) {
    const std::string utf8(text->GetText().Data(), text->GetText().Length());
    offers.push_back({"UTF8_STRING", Bytes(utf8)});
    offers.push_back({"STRING", Bytes(ToLatin1(utf8))});
    offers.push_back({"text/plain;charset=utf-8", Bytes(utf8)});
  } else if (const auto* image = Get<FWClipboardImage>()) {
    ImageBuffer* pixels = image->GetImage();
    if (pixels && pixels->HasPixels() && pixels->GetDepth() == 32) {
      std::vector<std::uint8_t> png =
          FWEncodePngBGRA(pixels->GetPixels(), pixels->Width(), pixels->Height(), pixels->GetRowBytes());
      if (!png.empty()) offers.push_back({"image/png", std::move(png)});
    }
  }
  for (FWClipboardOffer& o : privateOffers) offers.push_back(std::move(o));
  FWGetSystemClipboard().Publish(std::move(offers));
}

void FWClipboard::ReadSystemClipboard() {
  FWSystemClipboard& system = FWGetSystemClipboard();
  std::optional<std::string> text;
  // Text that is fetched but empty still counts as text, and the PNG is then not asked for.
  if (auto utf8 = system.Fetch("UTF8_STRING", kMaxTextBytes)) text = UpToZero(*utf8);
  else if (auto latin1 = system.Fetch("STRING", kMaxTextBytes)) text = FromLatin1(Bytes(UpToZero(*latin1)));
  if (text) {
    SetData(new FWClipboardText(FWDynamicString(std::uint32_t(text->size()), text->data())));
    return;
  }
  auto png = system.Fetch("image/png", kMaxImageBytes);
  if (!png) return;
  FWDecodedImage decoded;
  std::string error;
  if (!FWDecodePng(png->data(), png->size(), decoded, error)) return;
  ImageBuffer buffer(FWRect(0, 0, decoded.Width(), decoded.Height()), 32);
  if (!buffer.HasPixels()) return;
  for (int y = 0; y < decoded.Height(); ++y)
    std::memcpy(buffer.Row(y), &decoded.At(0, y), std::size_t(decoded.Width()) * 4);
  ImageSetAlpha(&buffer, 255);
  SetData(new FWClipboardImage(buffer));
}

FWClipboard* FWGetClipboard() {
  static FWClipboard clipboard;
  return &clipboard;
}
