/*
 * Translates the layouts of control classes between source statements and the binary records the
 * controls are read from. Each factory returns a codec of two functions: encode gathers a view's
 * statements in any order and then writes the record's fields in one fixed order, and decode reads
 * that same order back and produces statements. Words and record parts that belong to the view
 * itself go through the shared FW...View... and FW...Branching... helpers, which fill the base
 * fields. Decode returns false for a record its statements could not reproduce, and adds a
 * control's own statements after the last of its checks. The starting values of the fields tie the
 * two directions together: what encode assumes for an absent statement is what decode leaves out.
 * The registration function at the end binds the codecs to class names.
 */
#include "framework/controls/controls_layout_codec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/controls/check_box.h"
#include "framework/controls/color_button.h"
#include "framework/controls/color_slider.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/gradient_control.h"
#include "framework/controls/graph_control.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/scroller.h"
#include "framework/controls/group.h"
#include "framework/controls/list_box.h"
#include "framework/controls/outline_view.h"
#include "framework/controls/popup.h"
#include "framework/controls/push_button.h"
#include "framework/controls/static_text.h"
#include "framework/controls/user_control.h"
#include "framework/controls/tab_control.h"
#include "framework/view_containers_layout_codec.h"

namespace {
using Atlas::ResourceSourceCursor;
using Atlas::ResourceToken;

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The bounds handed over are those of the target type, so a number within them comes through the
// cast unchanged. The two narrower readers below work the same way.
std::int32_t TakeInt32(ResourceSourceCursor& s) { return std::int32_t(s.TakeInteger(kInt32Min, kInt32Max)); }
std::int8_t TakeInt8(ResourceSourceCursor& s) { return std::int8_t(s.TakeInteger(-128, 127)); }
std::int16_t TakeInt16(ResourceSourceCursor& s) { return std::int16_t(s.TakeInteger(-32768, 32767)); }

FWRect TakeRect(ResourceSourceCursor& s) {
  // The four reads have to stay separate declarators, which run left to right. As constructor
  // arguments their order would be unspecified and the sides could be swapped.
  const int l = TakeInt16(s), t = TakeInt16(s), r = TakeInt16(s), b = TakeInt16(s);
  return FWRect(l, t, r, b);
}

// The source names the horizontal part first, while FWPoint's constructor takes the vertical one
// first. "titleorigin 12 5" therefore gives h = 12 and v = 5.
FWPoint TakePoint(ResourceSourceCursor& s) {
  const std::int16_t h = TakeInt16(s), v = TakeInt16(s);
  return FWPoint(v, h);
}

// Takes a string that must fit a NUL-terminated record field. The limit counts bytes without the
// terminator, and should equal the one decode passes to ReadText for the same field, or encode
// could write a record decode refuses.
std::string TakeText(ResourceSourceCursor& s, std::size_t limit) {
  std::string text = s.TakeString();
  // WriteText stores no length, so ReadText would stop at an embedded NUL and the rest of the text
  // would be taken for the fields that follow.
  if (text.find('\0') != std::string::npos) s.Fail("a text ends at its first NUL byte; it may hold none");
  if (text.size() > limit) s.Fail("this text holds at most " + std::to_string(limit) + " bytes");
  return text;
}

// Tells whether an optional number follows, without consuming the token. Only the first character
// is looked at: "7" and "-5" qualify, while a keyword such as "invert" does not, which is how an
// open-ended list or an optional tail finds its end.
bool NextIsNumber(const ResourceSourceCursor& s) {
  if (s.AtEnd() || s.Peek().kind != ResourceToken::Kind::Word) return false;
  const std::string& w = s.Peek().text;
  // The cast matters because isdigit is undefined for negative values, which a plain char holding
  // a non-ASCII byte can have.
  return !w.empty() && (std::isdigit(static_cast<unsigned char>(w[0])) || w[0] == '-');
}

// The terminator is the sole mark of the text's length in the record. An empty text still takes
// one byte.
void WriteText(FWMemoryStream& out, const std::string& text) {
  out.Write(text.data(), std::uint32_t(text.size()));
  out.WriteUInt8(0);
}

// Reads a NUL-terminated text; false when the data end first or it is
// longer than the field holds (reading would cut it).
bool ReadText(FWMemoryStream& in, std::string& text, std::size_t limit) {
  // Bytes are appended to whatever the string already holds, so callers pass an empty one. The
  // position is checked before each read, so data that end without a NUL give false.
  for (;;) {
    if (in.GetPosition() >= in.GetSize()) return false;
    const char c = char(in.ReadUInt8());
    // The limit is tested only at the terminator, so an overlong text is consumed whole before it
    // is refused. With a limit of 31, a text of 31 bytes passes and one of 32 does not.
    if (c == '\0') return text.size() <= limit;
    text += c;
  }
}

// Encode writes flags as 0 or 1, so another value has no source form that would bring it back. A
// byte of 2 sets the value to true but still returns false, and the caller gives up on the record.
bool ReadFlag(FWMemoryStream& in, bool& value) {
  const std::uint8_t b = in.ReadUInt8();
  value = b != 0;
  return b <= 1;
}

std::string N(std::int64_t n) { return std::to_string(n); }
std::string RectText(const FWRect& r) { return N(r.left) + " " + N(r.top) + " " + N(r.right) + " " + N(r.bottom); }
// Horizontal first, matching TakePoint; the record itself stores v before h.
std::string PointText(FWPoint p) { return N(p.h) + " " + N(p.v); }

// Adds a statement made of text alone, with the second part left empty. The tab control's
// "current" needs that second part and is pushed directly instead.
void Add(FWLayoutRecordText& out, std::string text) { out.statements.push_back({std::move(text), {}}); }

// The last branch of the keyword chains, reached once the control's own words and the shared
// helper have both turned the keyword down.
void Unknown(ResourceSourceCursor& s, const std::string& keyword, const std::string& className) {
  s.Fail("\"" + keyword + "\" is no statement of a " + className);
}

// --- CheckBox.

struct CheckBoxFields {
  std::string title;
  std::vector<std::int32_t> links;
  // These starting values stand for absent statements. A check box is checked unless told
  // otherwise, which is why the keyword is "unchecked" and has no positive counterpart. Changing a
  // default here changes the meaning of layouts that leave the statement out.
  bool invert = false, value = true, light = false;
};

// The record is a version byte, the view record, the title, six link slots and three flag bytes.
// The title may have up to 255 bytes in both directions.
FWLayoutClassCodec CheckBoxCodec() {
  FWLayoutClassCodec codec;
  codec.encode = [](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields base;
    CheckBoxFields f;
    ResourceSourceCursor& s = view.Statements();
    // Statements may come in any order, as nothing is written until all have been read. A repeated
    // title replaces the earlier one, while a repeated "links" goes on filling the same list.
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      // The control's own keywords are tested before the shared helper, so a word used by both
      // would be taken here and never reach the view.
      if (k == "title") f.title = TakeText(s, 255);
      else if (k == "links") {
        // The list has no count; it runs until a token does not look like a number. "links" with
        // nothing after it is accepted and adds nothing.
        while (NextIsNumber(s)) {
          // Tested before the next number is taken, so six are accepted and the seventh is
          // reported.
          if (f.links.size() == 6) s.Fail("a check box links at most 6 views");
          f.links.push_back(TakeInt32(s));
        }
      } else if (k == "invert") f.invert = true;
      else if (k == "unchecked") f.value = false;
      else if (k == "light") f.light = true;
      else if (!FWTakeViewStatement(k, view, base)) Unknown(s, k, "CheckBox");
    }
    // Writing starts only after the loop, since the view's statements may be mixed with the
    // control's and base is complete only then. The version byte goes first because decode checks
    // it before it reads anything else.
    out.WriteUInt8(kCheckBoxRecordVersion);
    FWWriteViewRecord(view, base, out);
    WriteText(out, f.title);
    // The record has six slots whatever the source gives, and unused ones are zero. "links 12 0 7"
    // is stored as 12 0 7 0 0 0.
    for (std::size_t i = 0; i < 6; ++i) out.WriteInt32(i < f.links.size() ? f.links[i] : 0);
    out.WriteUInt8(f.invert);
    out.WriteUInt8(f.value);
    out.WriteUInt8(f.light);
  };
  // The unnamed argument is the record format. It matters only to controls built on the branching
  // record, which pass it on to their base reader.
  codec.decode = [](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields base;
    CheckBoxFields f;
    if (in.ReadUInt8() != kCheckBoxRecordVersion || !FWReadViewRecord(in, base, out) || !ReadText(in, f.title, 255))
      return false;
    std::int32_t links[6];
    for (std::int32_t& id : links) id = in.ReadInt32();
    // Trailing zeros are what the source leaves out.
    int last = 5;
    while (last >= 0 && links[last] == 0) --last;
    // The last check comes before the first statement of the control is added, so a refused record
    // leaves none of these statements behind.
    if (!ReadFlag(in, f.invert) || !ReadFlag(in, f.value) || !ReadFlag(in, f.light)) return false;
    FWAddViewStatements(base, out);
    if (!f.title.empty()) Add(out, "title " + Atlas::QuoteResourceString(f.title));
    // For slots 12 0 7 0 0 0 the last index is 2 and the statement is "links 12 0 7". The zero in
    // the middle stays because the position of a link counts. When all six are zero the index is
    // -1 and nothing is added.
    if (last >= 0) {
      std::string text = "links";
      for (int i = 0; i <= last; ++i) text += " " + N(links[i]);
      Add(out, text);
    }
    if (f.invert) Add(out, "invert");
    if (!f.value) Add(out, "unchecked");
    if (f.light) Add(out, "light");
    return true;
  };
  return codec;
}

// --- PushButton and its subclasses.

struct PushButtonFields {
  // Kept signed because the source accepts -128 to 127, though the record holds plain bytes. Zero
  // is the value that is left out of the source.
  std::int8_t style = 0, toggle = 0, placement = 0, align = 0;
  std::int32_t picture = 0;
  FWRect pictureRect;
  bool pressed = false, bold = false;
  std::string title;
  FWPoint titleOrigin;
  std::int32_t titleLimit = 0;
  // A colour button's, after the push button's record.
  std::uint8_t color[4] = {0, 0, 0, 0};
  // On by default, so the source has only "noalpha" to turn it off.
  bool showAlpha = true;
  std::string prompt;
};

// A colour button's record is its version, the push button's record, then
// its own fields; the source names them among the push button's.
FWLayoutClassCodec PushButtonCodec(const std::string& className) {
  // Only this one name changes the record's shape. The other button classes share the plain push
  // button form, and their name serves just for the message about an unknown keyword.
  const bool colour = className == "ColorButton";
  FWLayoutClassCodec codec;
  // The function stays in the returned codec after this call has ended, so the name has to be
  // captured by copy and not by reference.
  codec.encode = [className, colour](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields base;
    PushButtonFields f;
    ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      // Far shorter than the 255 bytes allowed for the prompt; decode holds the title to the same
      // 31.
      if (k == "title") f.title = TakeText(s, 31);
      else if (k == "style") f.style = TakeInt8(s);
      else if (k == "toggle") f.toggle = TakeInt8(s);
      else if (k == "placement") f.placement = TakeInt8(s);
      else if (k == "align") f.align = TakeInt8(s);
      else if (k == "picture") f.picture = TakeInt32(s);
      else if (k == "picturerect") f.pictureRect = TakeRect(s);
      else if (k == "pressed") f.pressed = true;
      else if (k == "bold") f.bold = true;
      else if (k == "titleorigin") f.titleOrigin = TakePoint(s);
      else if (k == "titlelimit") f.titleLimit = TakeInt32(s);
      else if (colour && k == "color")
        for (std::uint8_t& b : f.color) b = std::uint8_t(s.TakeInteger(0, 255));
      else if (colour && k == "noalpha") f.showAlpha = false;
      else if (colour && k == "prompt") f.prompt = TakeText(s, 255);
      else if (!FWTakeViewStatement(k, view, base)) Unknown(s, k, className);
    }
    // The outer class's version precedes the push button's, and decode tests them in that order. A
    // colour button's record thus starts with two version bytes, a plain button's with one.
    if (colour) out.WriteUInt8(kColorButtonRecordVersion);
    out.WriteUInt8(kPushButtonRecordVersion);
    FWWriteViewRecord(view, base, out);
    // The order in this list is the order in the record, and decode reads the four back one by
    // one. A negative value survives the trip: -1 is written as 255 and cast back to -1.
    for (std::int8_t b : {f.style, f.toggle, f.placement, f.align}) out.WriteUInt8(std::uint8_t(b));
    out.WriteInt32(f.picture);
    out.WriteRect(f.pictureRect);
    out.WriteUInt8(f.pressed);
    WriteText(out, f.title);
    out.WriteUInt8(f.bold);
    out.WriteInt16(f.titleOrigin.v);
    out.WriteInt16(f.titleOrigin.h);
    out.WriteInt32(f.titleLimit);
    // A plain button's record ends here. What follows is the colour button's own tail.
    if (!colour) return;
    for (std::uint8_t b : f.color) out.WriteUInt8(b);
    out.WriteUInt8(f.showAlpha);
    WriteText(out, f.prompt);
  };
  codec.decode = [colour](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields base;
    PushButtonFields f;
    // For a plain button the condition stops at the first operand, so no byte is consumed and the
    // next read finds the push button's version.
    if (colour && in.ReadUInt8() != kColorButtonRecordVersion) return false;
    if (in.ReadUInt8() != kPushButtonRecordVersion || !FWReadViewRecord(in, base, out)) return false;
    f.style = std::int8_t(in.ReadUInt8());
    f.toggle = std::int8_t(in.ReadUInt8());
    f.placement = std::int8_t(in.ReadUInt8());
    f.align = std::int8_t(in.ReadUInt8());
    f.picture = in.ReadInt32();
    in.ReadRect(f.pictureRect);
    // The reads happen inside the condition, left to right, so its order is the record's layout:
    // pressed, title, bold. Reordering the operands would misread all that follows.
    if (!ReadFlag(in, f.pressed) || !ReadText(in, f.title, 31) || !ReadFlag(in, f.bold)) return false;
    f.titleOrigin.v = in.ReadInt16();
    f.titleOrigin.h = in.ReadInt16();
    f.titleLimit = in.ReadInt32();
    if (colour) {
      for (std::uint8_t& b : f.color) b = in.ReadUInt8();
      if (!ReadFlag(in, f.showAlpha) || !ReadText(in, f.prompt, 255)) return false;
    }
    FWAddViewStatements(base, out);
    if (!f.title.empty()) Add(out, "title " + Atlas::QuoteResourceString(f.title));
    if (f.style) Add(out, "style " + N(f.style));
    if (f.toggle) Add(out, "toggle " + N(f.toggle));
    if (f.placement) Add(out, "placement " + N(f.placement));
    if (f.align) Add(out, "align " + N(f.align));
    if (f.picture) Add(out, "picture " + N(f.picture));
    // A default-constructed rectangle is what encode starts from, so leaving it out of the source
    // loses nothing. The title origin is treated the same way.
    if (!(f.pictureRect == FWRect())) Add(out, "picturerect " + RectText(f.pictureRect));
    if (f.pressed) Add(out, "pressed");
    if (f.bold) Add(out, "bold");
    if (!(f.titleOrigin == FWPoint())) Add(out, "titleorigin " + PointText(f.titleOrigin));
    if (f.titleLimit) Add(out, "titlelimit " + N(f.titleLimit));
    // The bytes are combined so that only four zeros are left out. A colour of 0 0 0 255 still
    // gives a statement, because its last byte is not zero.
    if (colour && (f.color[0] | f.color[1] | f.color[2] | f.color[3]))
      Add(out, "color " + N(f.color[0]) + " " + N(f.color[1]) + " " + N(f.color[2]) + " " + N(f.color[3]));
    if (colour && !f.showAlpha) Add(out, "noalpha");
    if (colour && !f.prompt.empty()) Add(out, "prompt " + Atlas::QuoteResourceString(f.prompt));
    return true;
  };
  return codec;
}

// --- Group.

struct GroupFields {
  std::int8_t position = 0, style = 0;
  FWRect content, titleRect, box;
  FWPoint titleOrigin;
  std::string title;
  // Stored as a skip flag but spoken of in reverse in the source: "layoutbranches" clears it, and
  // decode writes that word when the flag is false.
  bool skip = true;
};

// Unlike the plain controls, a group stands on the branching record, so it uses the branching
// versions of the helpers throughout and its decoder needs the record format.
FWLayoutClassCodec GroupCodec() {
  FWLayoutClassCodec codec;
  codec.encode = [](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWBranchingRecordFields base;
    GroupFields f;
    ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      // The title has no small fixed field here; the limit is 65535 bytes, and decode applies the
      // same one.
      if (k == "title") f.title = TakeText(s, 0xFFFF);
      else if (k == "position") f.position = TakeInt8(s);
      else if (k == "style") f.style = TakeInt8(s);
      else if (k == "content") f.content = TakeRect(s);
      else if (k == "titlerect") f.titleRect = TakeRect(s);
      else if (k == "box") f.box = TakeRect(s);
      else if (k == "titleorigin") f.titleOrigin = TakePoint(s);
      else if (k == "layoutbranches") f.skip = false;
      else if (!FWTakeBranchingStatement(k, view, base)) Unknown(s, k, "Group");
    }
    out.WriteUInt8(kGroupRecordVersion);
    FWWriteBranchingRecord(view, base, out);
    out.WriteUInt8(std::uint8_t(f.position));
    out.WriteUInt8(std::uint8_t(f.style));
    out.WriteRect(f.content);
    out.WriteRect(f.titleRect);
    out.WriteRect(f.box);
    out.WriteInt16(f.titleOrigin.v);
    out.WriteInt16(f.titleOrigin.h);
    WriteText(out, f.title);
    // Two words that no statement can set. They are written as zero, and decode refuses a record
    // where either is not, since its value would be lost in the source.
    out.WriteInt32(0);
    out.WriteInt32(0);
    out.WriteUInt8(f.skip);
  };
  codec.decode = [](FWMemoryStream& in, std::int32_t format, FWLayoutRecordText& out) {
    FWBranchingRecordFields base;
    GroupFields f;
    if (in.ReadUInt8() != kGroupRecordVersion || !FWReadBranchingRecord(in, format, base, out)) return false;
    f.position = std::int8_t(in.ReadUInt8());
    f.style = std::int8_t(in.ReadUInt8());
    in.ReadRect(f.content);
    in.ReadRect(f.titleRect);
    in.ReadRect(f.box);
    f.titleOrigin.v = in.ReadInt16();
    f.titleOrigin.h = in.ReadInt16();
    // The two zero words are consumed as part of the condition, between the title and the flag. A
    // failure at any operand ends the reading, which is fine as the record is then given up.
    if (!ReadText(in, f.title, 0xFFFF) || in.ReadInt32() != 0 || in.ReadInt32() != 0 || !ReadFlag(in, f.skip))
      return false;
    FWAddBranchingStatements(base, out);
    if (!f.title.empty()) Add(out, "title " + Atlas::QuoteResourceString(f.title));
    if (f.position) Add(out, "position " + N(f.position));
    if (f.style) Add(out, "style " + N(f.style));
    if (!(f.content == FWRect())) Add(out, "content " + RectText(f.content));
    if (!(f.titleRect == FWRect())) Add(out, "titlerect " + RectText(f.titleRect));
    if (!(f.box == FWRect())) Add(out, "box " + RectText(f.box));
    if (!(f.titleOrigin == FWPoint())) Add(out, "titleorigin " + PointText(f.titleOrigin));
    if (!f.skip) Add(out, "layoutbranches");
    return true;
  };
  return codec;
}

// --- PictureBox, Divider, StaticText.

FWLayoutClassCodec PictureBoxCodec() {
  // The record is the view record followed by a picture number and a rectangle. Both are optional
  // in the source, and an absent one is stored as zero or as the default rectangle.
  FWLayoutClassCodec codec;
  codec.encode = [](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields base;
    std::int32_t picture = 0;
    FWRect rect;
    ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      if (k == "picture") picture = TakeInt32(s);
      else if (k == "picturerect") rect = TakeRect(s);
      else if (!FWTakeViewStatement(k, view, base)) Unknown(s, k, "PictureBox");
    }
    out.WriteUInt8(kPictureBoxRecordVersion);
    FWWriteViewRecord(view, base, out);
    out.WriteInt32(picture);
    out.WriteRect(rect);
  };
  codec.decode = [](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields base;
    if (in.ReadUInt8() != kPictureBoxRecordVersion || !FWReadViewRecord(in, base, out)) return false;
    const std::int32_t picture = in.ReadInt32();
    FWRect rect;
    in.ReadRect(rect);
    FWAddViewStatements(base, out);
    // Zero is encode's starting value, so a missing "picture" and "picture 0" produce the same
    // record and only the shorter form is written back.
    if (picture) Add(out, "picture " + N(picture));
    if (!(rect == FWRect())) Add(out, "picturerect " + RectText(rect));
    return true;
  };
  return codec;
}

// Adds a single flag byte to the view record. The source word "horizontal" sets it, and without
// the word it is stored as 0.
FWLayoutClassCodec DividerCodec() {
  FWLayoutClassCodec codec;
  codec.encode = [](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields base;
    bool horizontal = false;
    ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      if (k == "horizontal") horizontal = true;
      else if (!FWTakeViewStatement(k, view, base)) Unknown(s, k, "Divider");
    }
    out.WriteUInt8(kDividerRecordVersion);
    FWWriteViewRecord(view, base, out);
    out.WriteUInt8(horizontal);
  };
  codec.decode = [](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields base;
    bool horizontal = false;
    if (in.ReadUInt8() != kDividerRecordVersion || !FWReadViewRecord(in, base, out) || !ReadFlag(in, horizontal))
      return false;
    FWAddViewStatements(base, out);
    if (horizontal) Add(out, "horizontal");
    return true;
  };
  return codec;
}

// The user control's record is the view record behind its version byte.
FWLayoutClassCodec UserControlCodec() {
  FWLayoutClassCodec codec;
  codec.encode = [](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields base;
    ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      // There are no keywords of its own, so each word goes straight to the view helper and one it
      // does not take is reported.
      if (!FWTakeViewStatement(k, view, base)) Unknown(s, k, "FWUserControl");
    }
    out.WriteUInt8(kUserControlRecordVersion);
    FWWriteViewRecord(view, base, out);
  };
  codec.decode = [](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields base;
    if (in.ReadUInt8() != kUserControlRecordVersion || !FWReadViewRecord(in, base, out)) return false;
    FWAddViewStatements(base, out);
    return true;
  };
  return codec;
}

// The record holds the mode byte, the text point with v before h, and then the text. Text is
// limited to 255 bytes both when taken from the source and when read back.
FWLayoutClassCodec StaticTextCodec() {
  FWLayoutClassCodec codec;
  codec.encode = [](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields base;
    std::int8_t mode = 0;
    FWPoint point;
    std::string text;
    ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      if (k == "text") text = TakeText(s, 255);
      else if (k == "mode") mode = TakeInt8(s);
      else if (k == "textpoint") point = TakePoint(s);
      else if (!FWTakeViewStatement(k, view, base)) Unknown(s, k, "StaticText");
    }
    out.WriteUInt8(kStaticTextRecordVersion);
    FWWriteViewRecord(view, base, out);
    out.WriteUInt8(std::uint8_t(mode));
    out.WriteInt16(point.v);
    out.WriteInt16(point.h);
    WriteText(out, text);
  };
  codec.decode = [](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields base;
    if (in.ReadUInt8() != kStaticTextRecordVersion || !FWReadViewRecord(in, base, out)) return false;
    const std::int8_t mode = std::int8_t(in.ReadUInt8());
    FWPoint point;
    point.v = in.ReadInt16();
    point.h = in.ReadInt16();
    std::string text;
    // The text is the last field, so this is the final check before statements are added.
    if (!ReadText(in, text, 255)) return false;
    FWAddViewStatements(base, out);
    if (!text.empty()) Add(out, "text " + Atlas::QuoteResourceString(text));
    if (mode) Add(out, "mode " + N(mode));
    if (!(point == FWPoint())) Add(out, "textpoint " + PointText(point));
    return true;
  };
  return codec;
}

// --- TabControl.

struct TabSource {
  // One page's tab as the source describes it. The rectangle, origin and width stay zero when a
  // label is given alone.
  std::string label;
  FWRect rect;
  FWPoint origin;
  std::int32_t width = 0;
};

// The tab entries at the end of the record carry no count of their own. Their number is the branch
// count in the base record, so encode and decode must both keep that count equal to the number of
// labels.
FWLayoutClassCodec TabControlCodec() {
  FWLayoutClassCodec codec;
  codec.encode = [](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWBranchingRecordFields base;
    bool stored = false, side = false;
    FWRect content;
    std::vector<TabSource> tabs;
    ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      if (k == "stored") stored = true;
      else if (k == "side") side = true;
      else if (k == "content") content = TakeRect(s);
      else if (k == "label") {
        TabSource tab;
        tab.label = TakeText(s, 31);
        // The measurements are optional but come as a whole, seven numbers in all. In label "A" 0
        // 0 60 20 8 4 30 the rectangle is 0 0 60 20, the origin is h = 8 and v = 4, and the width
        // is 30.
        if (NextIsNumber(s)) {
          tab.rect = TakeRect(s);
          tab.origin = TakePoint(s);
          tab.width = TakeInt32(s);
        }
        tabs.push_back(std::move(tab));
      } else if (!FWTakeBranchingStatement(k, view, base)) Unknown(s, k, "TabControl");
    }
    // The labels count the tabs; the stored page count must agree.
    if (base.countGiven && base.branchCount != std::int32_t(tabs.size()))
      s.Fail("a tab control has one label per page: " + N(tabs.size()) + " labels for " + N(base.branchCount) +
             " pages");
    // A source need not state the count, so it is set from the labels here, before the base record
    // is written. Doing it later would store a count that does not match the tabs, and decode
    // would read too few or too many.
    base.branchCount = std::int32_t(tabs.size());
    base.countGiven = true;
    out.WriteUInt8(kTabControlRecordVersion);
    FWWriteBranchingRecord(view, base, out);
    out.WriteInt32(0);
    out.WriteInt32(0);
    out.WriteUInt8(stored);
    out.WriteRect(content);
    // The byte has the opposite sense of the keyword: 1 without "side", 0 with it. Decode reads it
    // into a variable that is true for the usual case and writes "side" when it is false.
    out.WriteUInt8(side ? 0 : 1);
    for (const TabSource& tab : tabs) {
      out.WriteRect(tab.rect);
      out.WriteInt16(tab.origin.v);
      out.WriteInt16(tab.origin.h);
      out.WriteInt32(tab.width);
      WriteText(out, tab.label);
    }
  };
  codec.decode = [](FWMemoryStream& in, std::int32_t format, FWLayoutRecordText& out) {
    FWBranchingRecordFields base;
    if (in.ReadUInt8() != kTabControlRecordVersion || !FWReadBranchingRecord(in, format, base, out)) return false;
    if (in.ReadInt32() != 0 || in.ReadInt32() != 0) return false;
    bool stored = false, top = true;
    if (!ReadFlag(in, stored)) return false;
    FWRect content;
    in.ReadRect(content);
    if (!ReadFlag(in, top)) return false;
    // The count comes from the data and sizes the vector below. Comparing it with how many
    // smallest possible tabs fit in the remaining bytes refuses an impossible count before memory
    // is taken for it.
    if (base.branchCount > (in.GetSize() - in.GetPosition()) / kTabRecordMinimum) return false;
    std::vector<TabSource> tabs(std::size_t(base.branchCount));
    for (TabSource& tab : tabs) {
      in.ReadRect(tab.rect);
      tab.origin.v = in.ReadInt16();
      tab.origin.h = in.ReadInt16();
      tab.width = in.ReadInt32();
      if (!ReadText(in, tab.label, 31)) return false;
    }
    // Only the view part of the base goes through the helper. The page count is not written out,
    // as the label statements already give it, and the current page is added by the next line when
    // it is set.
    FWAddViewStatements(base.view, out);
    if (base.current) out.statements.push_back({"current", {base.current}});
    if (stored) Add(out, "stored");
    if (!(content == FWRect())) Add(out, "content " + RectText(content));
    if (!top) Add(out, "side");
    // A label is written for each tab even if its text is empty, because the number of label
    // statements is the page count on the way back.
    for (const TabSource& tab : tabs) {
      std::string text = "label " + Atlas::QuoteResourceString(tab.label);
      // One value that is not zero brings out all seven, since encode reads the measurements as
      // one block.
      if (!(tab.rect == FWRect()) || !(tab.origin == FWPoint()) || tab.width != 0)
        text += " " + RectText(tab.rect) + " " + PointText(tab.origin) + " " + N(tab.width);
      Add(out, text);
    }
    return true;
  };
  return codec;
}

// --- EditText, Scroller, RadioButtonSet.

FWLayoutClassCodec EditTextCodec() {
  FWLayoutClassCodec codec;
  codec.encode = [](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields base;
    FWRect box;
    std::string label;
    bool testMode = false, numberMode = false, expression = false;
    std::int8_t kind = 0;
    // The default is 4 and not 0, so "stored 0" is a statement that decode has to write out. This
    // number and the one decode compares with must change together.
    std::int32_t stored = 4;
    ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      if (k == "box") box = TakeRect(s);
      else if (k == "label") label = TakeText(s, 255);
      else if (k == "testmode") testMode = true;
      else if (k == "numbermode") numberMode = true;
      else if (k == "expression") expression = true;
      else if (k == "kind") kind = TakeInt8(s);
      else if (k == "stored") stored = TakeInt32(s);
      else if (!FWTakeViewStatement(k, view, base)) Unknown(s, k, "EditText");
    }
    out.WriteUInt8(kEditTextRecordVersion);
    FWWriteViewRecord(view, base, out);
    // From here decode reads the box, the label, three flag bytes, the kind byte and the 32-bit
    // stored value in this order.
    out.WriteRect(box);
    WriteText(out, label);
    out.WriteUInt8(testMode);
    out.WriteUInt8(numberMode);
    out.WriteUInt8(expression);
    out.WriteUInt8(std::uint8_t(kind));
    out.WriteInt32(stored);
  };
  codec.decode = [](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields base;
    std::string label;
    FWRect box;
    bool testMode = false, numberMode = false, expression = false;
    // Older records have no source form: they are given raw.
    if (in.ReadUInt8() != kEditTextRecordVersion || !FWReadViewRecord(in, base, out)) return false;
    in.ReadRect(box);
    if (!ReadText(in, label, 255) || !ReadFlag(in, testMode) || !ReadFlag(in, numberMode) ||
        !ReadFlag(in, expression))
      return false;
    const auto kind = std::int8_t(in.ReadUInt8());
    const std::int32_t stored = in.ReadInt32();
    FWAddViewStatements(base, out);
    // The box is given even when it equals the default rectangle, unlike the optional values
    // around it.
    Add(out, "box " + RectText(box));
    if (!label.empty()) Add(out, "label " + Atlas::QuoteResourceString(label));
    if (testMode) Add(out, "testmode");
    if (numberMode) Add(out, "numbermode");
    if (expression) Add(out, "expression");
    if (kind) Add(out, "kind " + N(kind));
    if (stored != 4) Add(out, "stored " + N(stored));
    return true;
  };
  return codec;
}

FWLayoutClassCodec ScrollerCodec() {
  FWLayoutClassCodec codec;
  codec.encode = [](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields base;
    // Seven plain numbers that encode does not interpret. They start at zero, so a source without
    // "scroll" stores seven zeros.
    std::int32_t fields[7] = {};
    ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      if (k == "scroll") {
        // The statement is all or nothing: the loop takes seven numbers and there is no shorter
        // form.
        for (std::int32_t& f : fields) f = TakeInt32(s);
      } else if (!FWTakeViewStatement(k, view, base)) {
        Unknown(s, k, "Scroller");
      }
    }
    out.WriteUInt8(kScrollerRecordVersion);
    FWWriteViewRecord(view, base, out);
    for (std::int32_t f : fields) out.WriteInt32(f);
  };
  codec.decode = [](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields base;
    if (in.ReadUInt8() != kScrollerRecordVersion || !FWReadViewRecord(in, base, out)) return false;
    std::string text = "scroll";
    // The text is built while reading, since the values are not kept, and is used only if one of
    // them was not zero. Values of 0 0 0 0 0 0 5 give the full statement; seven zeros give none.
    bool any = false;
    for (int i = 0; i < 7; ++i) {
      const std::int32_t f = in.ReadInt32();
      any = any || f != 0;
      text += " " + N(f);
    }
    FWAddViewStatements(base, out);
    if (any) Add(out, text);
    return true;
  };
  return codec;
}

struct RadioButtonFields {
  std::string label;
  FWRect mark, hit;
  FWPoint origin;
};

// The record holds a count, then one entry for each button, then three numbers for the whole set.
// The count is taken from the number of "button" statements, so the source never states it.
FWLayoutClassCodec RadioButtonSetCodec() {
  FWLayoutClassCodec codec;
  codec.encode = [](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields base;
    std::vector<RadioButtonFields> buttons;
    std::int32_t value = 0, stored = 0, labelWidth = 0;
    ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      if (k == "button") {
        RadioButtonFields b;
        b.label = TakeText(s, 255);
        // A button may be just its label or have ten numbers after it: four for the mark, four for
        // the hit rectangle and two for the origin, horizontal first.
        if (NextIsNumber(s)) {
          b.mark = TakeRect(s);
          b.hit = TakeRect(s);
          b.origin = TakePoint(s);
        }
        buttons.push_back(std::move(b));
      } else if (k == "value") value = TakeInt32(s);
      else if (k == "stored") stored = TakeInt32(s);
      else if (k == "labelwidth") labelWidth = TakeInt32(s);
      else if (!FWTakeViewStatement(k, view, base)) Unknown(s, k, "RadioButtonSet");
    }
    out.WriteUInt8(kRadioButtonSetRecordVersion);
    FWWriteViewRecord(view, base, out);
    out.WriteInt32(std::int32_t(buttons.size()));
    for (const RadioButtonFields& b : buttons) {
      out.WriteRect(b.mark);
      out.WriteRect(b.hit);
      // A word between the rectangles and the origin that the source cannot set. It keeps the
      // entry's layout, and decode refuses an entry where it is not zero.
      out.WriteInt32(0);
      out.WriteInt16(b.origin.v);
      out.WriteInt16(b.origin.h);
      WriteText(out, b.label);
    }
    out.WriteInt32(value);
    out.WriteInt32(stored);
    out.WriteInt32(labelWidth);
  };
  codec.decode = [](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields base;
    if (in.ReadUInt8() != kRadioButtonSetRecordVersion || !FWReadViewRecord(in, base, out)) return false;
    const std::int32_t count = in.ReadInt32();
    // A negative count is refused, and so is one larger than the remaining bytes could hold at the
    // smallest size of an entry. This comes before the loop because reading would otherwise run on
    // past the data.
    if (count < 0 || count > std::int64_t(in.GetSize() - in.GetPosition()) / kRadioButtonRecordMinimum) return false;
    // The lines are collected first and added later, because a bad entry further on must still be
    // able to refuse the record, and the view's own statements are to come before the buttons.
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < count; ++i) {
      RadioButtonFields b;
      in.ReadRect(b.mark);
      in.ReadRect(b.hit);
      if (in.ReadInt32() != 0) return false;
      b.origin.v = in.ReadInt16();
      b.origin.h = in.ReadInt16();
      if (!ReadText(in, b.label, 255)) return false;
      // All ten numbers are written even when they are zero. Encode accepts the long form as well
      // as the bare label, and both give the same record for zeros.
      lines.push_back("button " + Atlas::QuoteResourceString(b.label) + " " + RectText(b.mark) + " " +
                      RectText(b.hit) + " " + PointText(b.origin));
    }
    // Three declarators in one declaration are evaluated left to right, so these reads follow the
    // order in which encode wrote them.
    const std::int32_t value = in.ReadInt32(), stored = in.ReadInt32(), labelWidth = in.ReadInt32();
    FWAddViewStatements(base, out);
    for (std::string& line : lines) Add(out, std::move(line));
    if (value) Add(out, "value " + N(value));
    if (stored) Add(out, "stored " + N(stored));
    if (labelWidth) Add(out, "labelwidth " + N(labelWidth));
    return true;
  };
  return codec;
}

// --- FWOutlineView, ListBox (its own version byte first) and Popup.

FWLayoutClassCodec OutlineCodec(bool listBox) {
  // Points at a string literal, which lives as long as the program, so the encoder may keep the
  // bare pointer after this function returns.
  const char* name = listBox ? "ListBox" : "FWOutlineView";
  FWLayoutClassCodec codec;
  codec.encode = [listBox, name](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields base;
    std::int32_t flags = 0;
    // Icons are 16 by 16 unless the source says otherwise.
    FWPoint iconSize(16, 16);
    ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      if (k == "flags") flags = TakeInt32(s);
      else if (k == "iconsize") iconSize = TakePoint(s);
      else if (!FWTakeViewStatement(k, view, base)) Unknown(s, k, name);
    }
    // A list box's record is an outline view's record with one more version byte in front;
    // everything after that byte is shared.
    if (listBox) out.WriteUInt8(kListBoxRecordVersion);
    out.WriteUInt8(kOutlineViewRecordVersion);
    FWWriteViewRecord(view, base, out);
    out.WriteInt32(flags);
    out.WriteInt16(iconSize.v);
    out.WriteInt16(iconSize.h);
  };
  codec.decode = [listBox](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields base;
    if (listBox && in.ReadUInt8() != kListBoxRecordVersion) return false;
    if (in.ReadUInt8() != kOutlineViewRecordVersion || !FWReadViewRecord(in, base, out)) return false;
    const std::int32_t flags = in.ReadInt32();
    FWPoint iconSize;
    iconSize.v = in.ReadInt16();
    iconSize.h = in.ReadInt16();
    FWAddViewStatements(base, out);
    if (flags) Add(out, "flags " + N(flags));
    // Compared with 16 by 16 and not with an empty point, so a stored size of 0 0 is written as
    // "iconsize 0 0" while 16 16 is left out.
    if (!(iconSize == FWPoint(16, 16))) Add(out, "iconsize " + PointText(iconSize));
    return true;
  };
  return codec;
}

// Fields of a pop-up as the source gives them. The selection starts at -1, so 0 is a real value
// and appears as "selected 0".
struct PopupFields {
  std::string label;
  bool titleMode = true, notifyEvery = false;
  std::int32_t selected = -1;
  std::int16_t labelWidth = 0;
  std::vector<std::string> entries;
};

// The entries are the only repeated part: each "entry" statement appends one text, and their order
// in the source is their order in the record.
FWLayoutClassCodec PopupCodec() {
  FWLayoutClassCodec codec;
  codec.encode = [](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields base;
    PopupFields f;
    ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      if (k == "label") f.label = TakeText(s, 255);
      else if (k == "notitle") f.titleMode = false;
      else if (k == "selected") f.selected = TakeInt32(s);
      else if (k == "notifyall") f.notifyEvery = true;
      else if (k == "labelwidth") f.labelWidth = TakeInt16(s);
      else if (k == "entry") f.entries.push_back(TakeText(s, 255));
      else if (!FWTakeViewStatement(k, view, base)) Unknown(s, k, "Popup");
    }
    out.WriteUInt8(kPopupRecordVersion);
    FWWriteViewRecord(view, base, out);
    WriteText(out, f.label);
    out.WriteUInt8(f.titleMode);
    out.WriteInt32(f.selected);
    out.WriteUInt8(f.notifyEvery);
    out.WriteInt16(f.labelWidth);
    // The count precedes the texts because they are only NUL-terminated and nothing else marks the
    // end of the list.
    out.WriteInt32(std::int32_t(f.entries.size()));
    for (const std::string& e : f.entries) WriteText(out, e);
  };
  // Version 1 records have no label width; they are dumped as bytes.
  codec.decode = [](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields base;
    PopupFields f;
    if (in.ReadUInt8() != kPopupRecordVersion || !FWReadViewRecord(in, base, out) || !ReadText(in, f.label, 255) ||
        !ReadFlag(in, f.titleMode))
      return false;
    f.selected = in.ReadInt32();
    if (!ReadFlag(in, f.notifyEvery)) return false;
    f.labelWidth = in.ReadInt16();
    const std::int32_t count = in.ReadInt32();
    // At least a NUL byte an entry.
    if (count < 0 || count > in.GetSize() - in.GetPosition()) return false;
    for (std::int32_t i = 0; i < count; ++i) {
      std::string text;
      if (!ReadText(in, text, 255)) return false;
      f.entries.push_back(std::move(text));
    }
    // By now the whole list has been read, so an entry that is cut off or too long has already
    // refused the record.
    FWAddViewStatements(base, out);
    if (!f.label.empty()) Add(out, "label " + Atlas::QuoteResourceString(f.label));
    if (!f.titleMode) Add(out, "notitle");
    if (f.selected != -1) Add(out, "selected " + N(f.selected));
    if (f.notifyEvery) Add(out, "notifyall");
    if (f.labelWidth) Add(out, "labelwidth " + N(f.labelWidth));
    // Empty entries are written too. Dropping one would change the count and move the entries
    // after it up by one.
    for (const std::string& e : f.entries) Add(out, "entry " + Atlas::QuoteResourceString(e));
    return true;
  };
  return codec;
}

// --- ColorSlider.  The slider's own rectangles and flags follow from the
// frame when the record is read, so a layout gives only the ramp's type, the
// range and the steps; range values are whole numbers.
//   ColorSlider  type 0  range 0 4 1  steps 100

FWLayoutClassCodec ColorSliderCodec() {
  FWLayoutClassCodec codec;
  codec.encode = [](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields base;
    // A slider without a range statement runs from 0 to 100 and stands at 0. Decode compares with
    // these same three numbers.
    std::int32_t type = 0, minimum = 0, maximum = 100, value = 0, steps = 0;
    ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      if (k == "type") type = std::int32_t(s.TakeInteger(0, 12));
      else if (k == "range") {
        // Each number limits the next, so they must be taken in this order. For "range 0 4 1" the
        // maximum may be 0 to 1000000, and the value then has to lie from 0 to 4.
        minimum = std::int32_t(s.TakeInteger(-1000000, 1000000));
        maximum = std::int32_t(s.TakeInteger(minimum, 1000000));
        value = std::int32_t(s.TakeInteger(minimum, maximum));
      } else if (k == "steps") steps = std::int32_t(s.TakeInteger(0, 100000));
      else if (!FWTakeViewStatement(k, view, base)) Unknown(s, k, "ColorSlider");
    }
    // The outer class's version comes first and the slider's second, as with the colour button.
    out.WriteUInt8(kColorSliderRecordVersion);
    out.WriteUInt8(kSliderRecordVersion);
    FWWriteViewRecord(view, base, out);
    // Orientation, rectangles, arrows and their flags: from the frame.
    out.WriteUInt8(0);
    out.WriteRect(FWRect());
    out.WriteUInt8(0);
    // Two equal groups of a rectangle and two bytes. Decode reads them in a loop of the same
    // length.
    for (int i = 0; i < 2; ++i) {
      out.WriteRect(FWRect());
      out.WriteUInt8(0);
      out.WriteUInt8(0);
    }
    for (int i = 0; i < 3; ++i) out.WriteInt32(0);
    out.WriteRect(FWRect());
    out.WriteUInt8(0);
    // The record stores floats, which hold whole numbers of this size exactly, so a bound of
    // 1000000 comes back unchanged.
    out.WriteFloat(float(minimum));
    out.WriteFloat(float(maximum));
    out.WriteFloat(float(value));
    out.WriteInt32(steps);
    out.WriteUInt8(std::uint8_t(type));
    out.WriteInt32(-1);  // white
    out.WriteRect(FWRect());
    out.WriteRect(FWRect());
  };
  codec.decode = [](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields base;
    if (in.ReadUInt8() != kColorSliderRecordVersion || in.ReadUInt8() != kSliderRecordVersion ||
        !FWReadViewRecord(in, base, out))
      return false;
    // Gathers whether every field that the source cannot express still has the value encode
    // writes. Once it is false nothing below sets it back to true, and the record is refused at
    // the end.
    bool plain = in.ReadUInt8() == 0;
    FWRect r;
    in.ReadRect(r);
    // With the flag already false this byte is left unread and later reads are shifted. That does
    // no harm to the result, which can then only be a refusal.
    plain = plain && r == FWRect() && in.ReadUInt8() == 0;
    for (int i = 0; i < 2; ++i) {
      in.ReadRect(r);
      // Both bytes are read into variables before the test, so neither is skipped by
      // short-circuiting. The variables are true when their byte is zero.
      const bool pressed = in.ReadUInt8() == 0, extra = in.ReadUInt8() == 0;
      plain = plain && r == FWRect() && pressed && extra;
    }
    // The read stands on the left so that all three words are consumed whatever the flag already
    // says.
    for (int i = 0; i < 3; ++i) plain = in.ReadInt32() == 0 && plain;
    in.ReadRect(r);
    plain = in.ReadUInt8() == 0 && plain && r == FWRect();
    const float minimum = in.ReadFloat(), maximum = in.ReadFloat(), value = in.ReadFloat();
    const std::int32_t steps = in.ReadInt32();
    const std::int32_t type = in.ReadUInt8();
    plain = in.ReadInt32() == -1 && plain;
    for (int i = 0; i < 2; ++i) {
      in.ReadRect(r);
      plain = plain && r == FWRect();
    }
    const auto whole = [](float v) { return v == float(std::int32_t(v)) && std::fabs(v) <= 1000000; };
    if (!plain || type > 12 || steps < 0 || !whole(minimum) || !whole(maximum) || !whole(value) ||
        maximum < minimum || value < minimum || value > maximum)
      return false;
    FWAddViewStatements(base, out);
    if (type) Add(out, "type " + N(type));
    // The three numbers are written together if any of them differs from 0, 100 and 0, as the
    // statement has no shorter form. A stored 0, 4 and 1 gives "range 0 4 1".
    if (minimum != 0 || maximum != 100 || value != 0)
      Add(out, "range " + N(std::int64_t(minimum)) + " " + N(std::int64_t(maximum)) + " " + N(std::int64_t(value)));
    if (steps) Add(out, "steps " + N(steps));
    return true;
  };
  return codec;
}

// --- GradientControl, GraphControl.  Their records end in reserved words
// and the curve's serial form; a layout gives them the default curve, so
// only records holding it have statements.

template <class Curve>
std::vector<std::uint8_t> DefaultCurveForm() {
  // Has a default-constructed curve serialise itself into a temporary stream, so the expected
  // bytes follow the curve class and are not spelled out here. If the class's default or its
  // serial form changes, records holding the earlier bytes no longer match and decode refuses
  // them.
  SerialStream s(nullptr, 0, SerialStream::kWriting);
  Curve().WriteTo(s);
  FWMemoryStream& m = s.Stream();
  // The bytes are copied because the memory stream belongs to the local serial stream, which is
  // gone when the function returns.
  return std::vector<std::uint8_t>(m.Data(), m.Data() + m.GetSize());
}

// Writes the given number of zero words and then the default curve. The number has to match the
// one passed to ReadDefaultCurve for the same control.
template <class Curve>
void WriteDefaultCurve(std::int32_t reservedWords, FWMemoryStream& out) {
  for (std::int32_t i = 0; i < reservedWords; ++i) out.WriteInt32(0);
  const std::vector<std::uint8_t> form = DefaultCurveForm<Curve>();
  out.Write(form.data(), std::uint32_t(form.size()));
}

// Must be the last read of a record, as it demands that the bytes left are exactly the default
// curve and nothing more. Reserved words that are not zero, a curve of another shape or trailing
// bytes all give false.
template <class Curve>
bool ReadDefaultCurve(std::int32_t reservedWords, FWMemoryStream& in) {
  for (std::int32_t i = 0; i < reservedWords; ++i)
    if (in.ReadInt32() != 0) return false;
  const std::vector<std::uint8_t> form = DefaultCurveForm<Curve>();
  // The lengths are compared first, so the read below asks for exactly what is left.
  if (in.GetSize() - in.GetPosition() != std::int64_t(form.size())) return false;
  std::vector<std::uint8_t> rest(form.size());
  in.Read(rest.data(), std::uint32_t(rest.size()));
  return rest == form;
}

//   GradientControl  rows 3  thin  markers 3506 3507 3508 3509
FWLayoutClassCodec GradientControlCodec() {
  FWLayoutClassCodec codec;
  codec.encode = [](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields base;
    std::int32_t rows = 1;
    bool thick = true;
    // Starts from the control's own marker numbers. A "markers" statement replaces the whole set,
    // so as many numbers must follow it as there are defaults.
    std::vector<std::int32_t> ids(std::begin(GradientControl::kMarkerIds), std::end(GradientControl::kMarkerIds));
    ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      if (k == "rows") rows = std::int32_t(s.TakeInteger(1, 3));
      else if (k == "thin") thick = false;
      else if (k == "markers")
        for (std::int32_t& id : ids) id = TakeInt32(s);
      else if (!FWTakeViewStatement(k, view, base)) Unknown(s, k, "GradientControl");
    }
    out.WriteUInt8(kGradientControlRecordVersion);
    FWWriteViewRecord(view, base, out);
    out.WriteInt32(rows);
    // Stored as a full 32-bit word and not as a flag byte, so decode tests it for 0 or 1 itself
    // instead of using ReadFlag.
    out.WriteInt32(thick ? 1 : 0);
    for (std::int32_t id : ids) out.WriteInt32(id);
    WriteDefaultCurve<GradientData>(8, out);
  };
  codec.decode = [](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields base;
    if (in.ReadUInt8() != kGradientControlRecordVersion || !FWReadViewRecord(in, base, out)) return false;
    const std::int32_t rows = in.ReadInt32(), thick = in.ReadInt32();
    std::int32_t ids[4];
    for (std::int32_t& id : ids) id = in.ReadInt32();
    // The row limits are the ones encode accepts. The curve is checked last in the condition
    // because it takes up the rest of the record.
    if (rows < 1 || rows > 3 || (thick != 0 && thick != 1) || !ReadDefaultCurve<GradientData>(8, in)) return false;
    FWAddViewStatements(base, out);
    if (rows != 1) Add(out, "rows " + N(rows));
    if (!thick) Add(out, "thin");
    // The markers are left out only if all four equal the defaults; one changed number brings out
    // the full list.
    if (!std::equal(std::begin(ids), std::end(ids), std::begin(GradientControl::kMarkerIds)))
      Add(out, "markers " + N(ids[0]) + " " + N(ids[1]) + " " + N(ids[2]) + " " + N(ids[3]));
    return true;
  };
  return codec;
}

//   GraphControl  background 5000  plot l t r b  color r g b a  options 1
// The plot rectangle is relative to the control's top-left corner.
FWLayoutClassCodec GraphControlCodec() {
  FWLayoutClassCodec codec;
  codec.encode = [](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields base;
    // The starting values here are repeated as comparisons in decode, and the two places must
    // agree or an omitted statement would change its meaning.
    std::int32_t background = 5000, options = 0;
    // The default plot is 200 wide and 100 high, starting 17 from the left and 10 from the top.
    FWRect plot(17, 10, 217, 110);
    std::uint8_t c[4] = {255, 0, 0, 255};
    ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      if (k == "background") background = TakeInt32(s);
      else if (k == "plot") plot = TakeRect(s);
      else if (k == "color")
        for (std::uint8_t& b : c) b = std::uint8_t(s.TakeInteger(0, 255));
      else if (k == "options") options = std::int32_t(s.TakeInteger(0, 3));
      else if (!FWTakeViewStatement(k, view, base)) Unknown(s, k, "GraphControl");
    }
    out.WriteUInt8(kGraphControlRecordVersion);
    FWWriteViewRecord(view, base, out);
    out.WriteInt32(background);
    out.WriteRect(plot);
    // The four components go into the record as one word. How they are packed is left to FWColor,
    // and decode unpacks them with the matching FromWord.
    out.WriteInt32(std::int32_t(FWColor::RGB(c[0], c[1], c[2], c[3]).Word()));
    out.WriteInt32(options);
    WriteDefaultCurve<GraphData>(7, out);
  };
  codec.decode = [](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields base;
    if (in.ReadUInt8() != kGraphControlRecordVersion || !FWReadViewRecord(in, base, out)) return false;
    const std::int32_t background = in.ReadInt32();
    FWRect plot;
    in.ReadRect(plot);
    const FWColor colour = FWColor::FromWord(std::uint32_t(in.ReadInt32()));
    const std::int32_t options = in.ReadInt32();
    // The options keep encode's range of 0 to 3. The curve again comes last, after seven reserved
    // words here against eight for the gradient.
    if (options < 0 || options > 3 || !ReadDefaultCurve<GraphData>(7, in)) return false;
    FWAddViewStatements(base, out);
    if (background != 5000) Add(out, "background " + N(background));
    if (!(plot == FWRect(17, 10, 217, 110))) Add(out, "plot " + RectText(plot));
    // Encode's default colour is 255 0 0 255, so leaving the colour out is right as long as RGB
    // with three arguments means an alpha of 255.
    if (!(colour == FWColor::RGB(255, 0, 0)))
      Add(out, "color " + N(colour.red) + " " + N(colour.green) + " " + N(colour.blue) + " " + N(colour.alpha));
    if (options) Add(out, "options " + N(options));
    return true;
  };
  return codec;
}

}  // namespace

// Each name is tied to a codec built for it. The OK and Cancel buttons get the plain push button
// form, and the outline view and list box differ only in the argument that adds the extra version
// byte. A name passed to PushButtonCodec should equal the registered one, as "ColorButton" selects
// the longer record and the others appear in messages.
void RegisterControlLayoutCodecs(FWLayoutCodecs& codecs) {
  codecs.Register("CheckBox", CheckBoxCodec());
  codecs.Register("PushButton", PushButtonCodec("PushButton"));
  codecs.Register("OKButton", PushButtonCodec("OKButton"));
  codecs.Register("CancelButton", PushButtonCodec("CancelButton"));
  codecs.Register("ColorButton", PushButtonCodec("ColorButton"));
  codecs.Register("Group", GroupCodec());
  codecs.Register("PictureBox", PictureBoxCodec());
  codecs.Register("Divider", DividerCodec());
  codecs.Register("StaticText", StaticTextCodec());
  codecs.Register("FWUserControl", UserControlCodec());
  codecs.Register("TabControl", TabControlCodec());
  codecs.Register("EditText", EditTextCodec());
  codecs.Register("Scroller", ScrollerCodec());
  codecs.Register("RadioButtonSet", RadioButtonSetCodec());
  codecs.Register("FWOutlineView", OutlineCodec(false));
  codecs.Register("ListBox", OutlineCodec(true));
  codecs.Register("Popup", PopupCodec());
  codecs.Register("ColorSlider", ColorSliderCodec());
  codecs.Register("GradientControl", GradientControlCodec());
  codecs.Register("GraphControl", GraphControlCodec());
}
