#include "framework/view_layout_codec.h"

#include <limits>

#include "framework/view.h"

namespace {
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::uint8_t kBlockVersion = 1;

std::int16_t TakeCoordinate(Atlas::ResourceSourceCursor& s) { return std::int16_t(s.TakeInteger(-32768, 32767)); }

std::string Number(std::int64_t n) { return std::to_string(n); }
}  // namespace

bool FWTakeViewStatement(const std::string& keyword, FWLayoutViewSource& view, FWViewRecordFields& f) {
  Atlas::ResourceSourceCursor& s = view.Statements();
  if (keyword == "frame") {
    const int left = TakeCoordinate(s), top = TakeCoordinate(s), right = TakeCoordinate(s), bottom = TakeCoordinate(s);
    f.frame = FWRect(left, top, right, bottom);
  } else if (keyword == "offset") {
    const int h = TakeCoordinate(s), v = TakeCoordinate(s);
    f.offset = FWPoint(std::int16_t(v), std::int16_t(h));
  } else if (keyword == "disabled") {
    f.disabled = true;
  } else if (keyword == "default") {
    f.isDefault = true;
  } else if (keyword == "cancel") {
    f.isCancel = true;
  } else if (keyword == "hidden") {
    f.shown = false;
  } else if (keyword == "focusable") {
    f.focusable = true;
  } else if (keyword == "label") {
    f.label = s.TakeString();
    if (f.label.find('\0') != std::string::npos) s.Fail("a label ends at its first NUL byte; it may hold none");
  } else if (keyword == "id") {
    f.itemId = std::int32_t(s.TakeInteger(kInt32Min, kInt32Max));
  } else if (keyword == "tab") {
    f.tabIndex = std::int32_t(s.TakeInteger(kInt32Min, kInt32Max));
  } else if (keyword == "dependent") {
    f.dependents.push_back(view.Reference(s.TakeWord()));
  } else {
    return false;
  }
  return true;
}

void FWWriteViewRecord(const FWLayoutViewSource& view, const FWViewRecordFields& f, FWMemoryStream& out) {
  out.WriteUInt8(kViewRecordVersion);
  out.WriteUInt8(1);  // the tree node's version
  out.WriteUInt8(kBlockVersion);
  out.WriteInt32(view.Number());
  out.WriteInt32(std::int32_t(f.dependents.size()));
  for (std::int32_t d : f.dependents) out.WriteInt32(d);
  for (std::int32_t link : view.Links()) out.WriteInt32(link);
  out.WriteUInt8(f.disabled ? 1 : 0);
  out.WriteInt16(f.offset.v);
  out.WriteInt16(f.offset.h);
  out.WriteRect(f.frame);
  out.WriteUInt8(f.isDefault ? 1 : 0);
  out.WriteUInt8(f.isCancel ? 1 : 0);
  out.WriteUInt8(f.shown ? 1 : 0);
  out.Write(f.label.data(), std::uint32_t(f.label.size()));
  out.WriteUInt8(0);
  out.WriteInt32(f.itemId);
  out.WriteInt32(f.tabIndex);
  out.WriteUInt8(f.focusable ? 1 : 0);
}

bool FWReadViewRecord(FWMemoryStream& in, FWViewRecordFields& f, FWLayoutRecordText& out) {
  // Only what the writer above gives back byte for byte has a text form.
  auto flag = [&in](bool& value) {
    const std::uint8_t b = in.ReadUInt8();
    value = b != 0;
    return b <= 1;
  };
  if (in.ReadUInt8() != kViewRecordVersion || in.ReadUInt8() != 1 || in.ReadUInt8() != kBlockVersion) return false;
  out.number = in.ReadInt32();
  const std::int32_t count = in.ReadInt32();
  if (count < 0 || count > (in.GetSize() - in.GetPosition()) / 4) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t d = in.ReadInt32();
    if (d <= 0) return false;
    f.dependents.push_back(d);
  }
  for (std::int32_t& link : out.links) link = in.ReadInt32();
  if (!flag(f.disabled)) return false;
  f.offset.v = in.ReadInt16();
  f.offset.h = in.ReadInt16();
  in.ReadRect(f.frame);
  if (!flag(f.isDefault) || !flag(f.isCancel) || !flag(f.shown)) return false;
  for (char c; (c = char(in.ReadUInt8())) != '\0';) f.label += c;
  f.itemId = in.ReadInt32();
  f.tabIndex = in.ReadInt32();
  return flag(f.focusable);
}

void FWAddViewStatements(const FWViewRecordFields& f, FWLayoutRecordText& out) {
  auto add = [&out](std::string text) { out.statements.push_back({std::move(text), {}}); };
  add("frame " + Number(f.frame.left) + " " + Number(f.frame.top) + " " + Number(f.frame.right) + " " +
      Number(f.frame.bottom));
  if (f.offset.h != 0 || f.offset.v != 0) add("offset " + Number(f.offset.h) + " " + Number(f.offset.v));
  if (f.disabled) add("disabled");
  if (f.isDefault) add("default");
  if (f.isCancel) add("cancel");
  if (!f.shown) add("hidden");
  if (f.focusable) add("focusable");
  if (!f.label.empty()) add("label " + Atlas::QuoteResourceString(f.label));
  if (f.itemId != 0) add("id " + Number(f.itemId));
  if (f.tabIndex != 0) add("tab " + Number(f.tabIndex));
  for (std::int32_t d : f.dependents) out.statements.push_back({"dependent", {d}});
}

FWLayoutClassCodec FWViewRecordCodec(const std::string& className) {
  FWLayoutClassCodec codec;
  codec.encode = [className](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields fields;
    Atlas::ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string keyword = s.TakeWord();
      if (!FWTakeViewStatement(keyword, view, fields)) s.Fail("\"" + keyword + "\" is no statement of a " + className);
    }
    FWWriteViewRecord(view, fields, out);
  };
  codec.decode = [](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields fields;
    if (!FWReadViewRecord(in, fields, out)) return false;
    FWAddViewStatements(fields, out);
    return true;
  };
  return codec;
}
