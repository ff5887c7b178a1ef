/*
 * Converts a menu between its source text and the big-endian bytes of the 'FMNU' resource.
 * EncodeMenu takes tokens from the cursor and gathers each entry's payload with PutText, PutKey
 * and PutIcon; DecodeMenu reads the same layout back. The two must change together, since
 * DecodeMenu gives no text for bytes that the source form cannot express. Both are handed to the
 * registry under one type code.
 */
#include "framework/menu_resource_text.h"

#include <cctype>
#include <limits>

#include "base/byte_order.h"
#include "framework/menu_resources.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::ResourceSourceCursor;
using Atlas::ResourceToken;

namespace {

void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
  std::uint8_t b[4];
  Atlas::StoreBE32(b, v);
  bytes.insert(bytes.end(), b, b + 4);
}

// Peeks without taking a token, so EncodeMenu can check that an entry is finished. The end of the
// body counts as a start, a quoted string does not.
bool AtEntryStart(const ResourceSourceCursor& body) {
  if (body.AtEnd()) return true;
  const ResourceToken& t = body.Peek();
  if (t.kind != ResourceToken::Kind::Word) return false;
  for (const char* kind : {"stnd", "icon", "scut", "scon", "subm", "sept", "other"})
    if (t.text == kind) return true;
  return false;
}

// Writes a length byte and then the characters without a terminator: "New" becomes 3, 'N', 'e',
// 'w'.
void PutText(ResourceSourceCursor& body, std::vector<std::uint8_t>& bytes) {
  const std::string text = body.TakeString();
  if (text.size() > fmnu::kMaxText)
    body.Fail("a menu text holds at most 63 bytes, this one " + std::to_string(text.size()));
  bytes.push_back(std::uint8_t(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// Writes the four bytes that PayloadAfterText counts for a key: "s" with shift gives 'S', 1, 0, 0.
// DecodeMenu refuses a lower-case letter or a set padding byte here.
void PutKey(ResourceSourceCursor& body, std::vector<std::uint8_t>& bytes) {
  body.Expect("key");
  std::string key = body.TakeString();
  if (key.size() != 1) body.Fail("a key equivalent is one character");
  const auto c = static_cast<unsigned char>(key[0]);
  bytes.push_back(c >= 'a' && c <= 'z' ? std::uint8_t(c - 32) : c);
  bytes.push_back(body.TakeIf("shift") ? 1 : 0);
  bytes.push_back(0);
  bytes.push_back(0);
}

void PutIcon(ResourceSourceCursor& body, std::vector<std::uint8_t>& bytes) {
  body.Expect("icon");
  // Negative numbers are accepted and stored in two's complement: -1 becomes FFFFFFFF, and
  // DecodeMenu prints -1 again.
  Put32(bytes, std::uint32_t(body.TakeInteger(std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max())));
  Put32(bytes, 0);
}

std::vector<std::uint8_t> EncodeMenu(ResourceSourceCursor& body) {
  std::vector<std::uint8_t> bytes(fmnu::kHeaderSize, 0);
  std::uint32_t count = 0;
  while (!body.AtEnd()) {
    const std::string kindWord = body.TakeWord();
    FourCC kind = 0;
    // Held back because the source gives the payload before the flags and command, while the bytes
    // need the 12-byte entry header first. The entry scut "Save" key "S" makes 12 + 5 + 4 = 21
    // bytes.
    std::vector<std::uint8_t> payload;
    if (kindWord == "stnd") {
      kind = MakeFourCC("stnd");
      PutText(body, payload);
    } else if (kindWord == "icon") {
      kind = MakeFourCC("icon");
      PutText(body, payload);
      PutIcon(body, payload);
    } else if (kindWord == "scut") {
      kind = MakeFourCC("scut");
      PutText(body, payload);
      PutKey(body, payload);
    } else if (kindWord == "scon") {
      kind = MakeFourCC("scon");
      PutText(body, payload);
      PutKey(body, payload);
      PutIcon(body, payload);
    } else if (kindWord == "subm") {
      kind = MakeFourCC("subm");
      PutText(body, payload);
      body.Expect("menu");
      Put32(payload, std::uint32_t(body.TakeInteger(std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max())));
    } else if (kindWord == "sept") {
      kind = MakeFourCC("sept");
    } else if (kindWord == "other") {
      kind = body.TakeCode();
      // Kinds with text need a payload that this form cannot give, and sept has its own word.
      if (fmnu::PayloadAfterText(kind) >= 0 || kind == MakeFourCC("sept"))
        body.Fail("write this entry by its own kind");
    } else {
      body.Fail("an 'FMNU' entry is stnd, icon, scut, scon, subm, sept or other, not \"" + kindWord + "\"");
    }
    // The order is fixed: in "command 5 disabled" the last word is left over and fails the check
    // below.
    const std::uint32_t entryFlags = body.TakeIf("disabled") ? fmnu::kEntryDisabled : 0;
    std::int64_t command = 0;
    // The range spans signed and unsigned values, so -1 and 4294967295 store the same bits.
    // DecodeMenu prints the unsigned form.
    if (body.TakeIf("command")) command = body.TakeInteger(std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::uint32_t>::max());
    if (!AtEntryStart(body)) body.Fail("one entry a line: unexpected \"" + body.Peek().text + "\"");
    Put32(bytes, std::uint32_t(command));
    Put32(bytes, entryFlags);
    Put32(bytes, kind);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    if (++count > 0x7FFFFFFF) body.Fail("too many entries");
  }
  // The count is known only now. The four bytes before it stay 0, as DecodeMenu requires.
  Atlas::StoreBE32(bytes.data() + 4, count);
  return bytes;
}

// Text for the bytes, or nothing when they hold what the source form cannot
// say (words that are not used but set, long texts, lower-case keys).
std::optional<std::string> DecodeMenu(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < fmnu::kHeaderSize || Atlas::LoadBE32(bytes.data()) != 0) return std::nullopt;
  const std::int32_t count = std::int32_t(Atlas::LoadBE32(bytes.data() + 4));
  if (count < 0) return std::nullopt;
  std::size_t pos = fmnu::kHeaderSize;
  // Compared by subtraction, since pos never passes the size while pos + n could wrap.
  auto has = [&](std::size_t n) { return bytes.size() - pos >= n; };
  auto u32 = [&] {
    const std::uint32_t v = Atlas::LoadBE32(bytes.data() + pos);
    pos += 4;
    return v;
  };
  std::string out;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!has(fmnu::kEntryHeaderSize)) return std::nullopt;
    const std::uint32_t command = u32();
    const std::uint32_t entryFlags = u32();
    if (entryFlags & ~fmnu::kEntryDisabled) return std::nullopt;
    const FourCC kind = u32();
    const int after = fmnu::PayloadAfterText(kind);
    std::string line;
    if (kind == MakeFourCC("sept")) {
      line = "sept";
    } else if (after < 0) {
      line = "other " + Atlas::QuoteResourceCode(kind);
    } else {
      // One test covers the length byte, the text and the fixed payload, so the reads below need
      // no checks of their own. The length byte must be known to exist before it is read.
      if (!has(1) || bytes[pos] > fmnu::kMaxText || !has(1 + std::size_t(bytes[pos]) + std::size_t(after)))
        return std::nullopt;
      const std::string_view text(reinterpret_cast<const char*>(&bytes[pos + 1]), bytes[pos]);
      pos += 1 + text.size();
      line = Atlas::FourCCText(kind) + " " + Atlas::QuoteResourceString(text);
      if (kind == MakeFourCC("scut") || kind == MakeFourCC("scon")) {
        const std::uint8_t key = bytes[pos], flag = bytes[pos + 1];
        if (flag > 1 || bytes[pos + 2] || bytes[pos + 3] || (key >= 'a' && key <= 'z')) return std::nullopt;
        line += " key " + Atlas::QuoteResourceString(std::string(1, char(key))) + (flag ? " shift" : "");
        pos += 4;
      }
      if (kind == MakeFourCC("icon") || kind == MakeFourCC("scon")) {
        line += " icon " + std::to_string(std::int32_t(u32()));
        if (u32() != 0) return std::nullopt;
      }
      if (kind == MakeFourCC("subm")) line += " menu " + std::to_string(std::int32_t(u32()));
    }
    if (entryFlags) line += " disabled";
    // A 0 is left out, as EncodeMenu stores 0 when no command is given.
    if (command) line += " command " + std::to_string(command);
    out += line + "\n";
  }
  // Bytes after the last entry have no source form.
  if (pos != bytes.size()) return std::nullopt;
  return out;
}

}  // namespace

void RegisterMenuResourceEncoder(Atlas::ResourceEncoderRegistry& registry) {
  registry.Register({MakeFourCC("FMNU"), EncodeMenu, DecodeMenu});
}
