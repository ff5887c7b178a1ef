/*
 * Compiles the text of a window layout into a big-endian stream of view records, and dumps such a
 * stream back to text. Compiling parses the views into a tree, numbers it depth first, lists it in
 * that same order and then writes each record through its class codec or from raw hex. Dumping
 * reads the records first, lets the codecs decode them, then rebuilds the nesting from the links
 * and prints it. Both directions rely on a record's place in the stream, counted from 1, being its
 * view's number.
 */
#include "framework/window_layout_text.h"

#include <cctype>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "base/fourcc.h"
#include "base/fw_exception.h"

namespace {

using Atlas::ResourceSourceCursor;
using Atlas::ResourceToken;

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// A record needs at least a class name's NUL and a length.
constexpr std::int64_t kLeastRecordSize = 5;
constexpr std::size_t kMaxClassName = 255;
// Layouts nest a few levels; the view manager refuses deeper ones, and the
// compiler's and the dump's walks stay within this.
constexpr int kMaxDepth = 256;

// --- Compiling.

struct SourceView {
  std::string className;
  std::string name;
  bool raw = false;
  int line = 0;
  std::vector<ResourceToken> statements;
  std::vector<SourceView> children;
  std::int32_t number = 0;
  // Parent, first child, previous and next sibling, 0 for none. Number fills these and the number
  // once the whole tree is parsed.
  std::array<std::int32_t, 4> links{};
};

// These words cannot be view names: in "view Meter raw {" the third word has to be read as the
// flag.
bool IsReservedWord(const std::string& w) { return w == "view" || w == "raw"; }

// Expects the word "view" to be taken already and consumes everything through the matching "}".
// Sub-views go into children and all other tokens into statements, which stay unchecked until the
// class codec reads them.
SourceView ParseView(ResourceSourceCursor& body, int depth) {
  if (depth > kMaxDepth) body.Fail("views nest deeper than " + std::to_string(kMaxDepth) + " levels");
  SourceView view;
  view.line = body.AtEnd() ? 0 : body.Peek().line;
  view.className = body.TakeWord();
  if (view.className.size() > kMaxClassName) body.Fail("a view class name holds at most 255 bytes");
  if (!body.AtEnd() && body.Peek().kind == ResourceToken::Kind::Word && !IsReservedWord(body.Peek().text))
    view.name = body.TakeWord();
  view.raw = body.TakeIf("raw");
  if (body.AtEnd() || body.Peek().kind != ResourceToken::Kind::Open)
    body.Fail("expected \"{\" to open the view " + view.className);
  body.Take();
  for (;;) {
    if (body.AtEnd()) body.Fail("the view " + view.className + " opened at line " + std::to_string(view.line) + " is not closed");
    if (body.Peek().kind == ResourceToken::Kind::Close) {
      body.Take();
      return view;
    }
    // The word starts a sub-view wherever it stands in the body, even after other tokens, so no
    // statement can use it as a bare word.
    if (body.TakeIf("view")) {
      view.children.push_back(ParseView(body, depth + 1));
      continue;
    }
    if (body.Peek().kind == ResourceToken::Kind::Open) body.Fail("a \"{\" here opens nothing");
    view.statements.push_back(body.Take());
  }
}

// Numbers in the order of writing, and the links that follow from the nesting.
void Number(std::vector<SourceView>& siblings, std::int32_t parent, std::int32_t& next) {
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    SourceView& v = siblings[i];
    // The number is taken before descending, so a parent is always lower than its sub-views. For A
    // holding B and C, with D inside B, the numbers are A 1, B 2, D 3, C 4, and B's links become
    // 1, 3, 0, 4.
    v.number = next++;
    v.links[0] = parent;
    Number(v.children, v.number, next);
  }
  // A second pass is needed because the next sibling's number is known only after this view's
  // whole subtree has been numbered.
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    SourceView& v = siblings[i];
    v.links[1] = v.children.empty() ? 0 : v.children.front().number;
    // Views at the top of the layout are not one another's siblings.
    v.links[2] = parent && i > 0 ? siblings[i - 1].number : 0;
    v.links[3] = parent && i + 1 < siblings.size() ? siblings[i + 1].number : 0;
  }
}

// Walks in the same order as Number, so the view numbered n lands at index n - 1. The pointers
// lead into the tree's vectors, which must not change while the list is in use.
void Flatten(std::vector<SourceView>& siblings, std::vector<SourceView*>& out) {
  for (SourceView& v : siblings) {
    out.push_back(&v);
    Flatten(v.children, out);
  }
}

// What a codec sees of one view. It keeps references to the view and the name map, so it must not
// outlive the EncodeLayout call that made it.
class ViewSource : public FWLayoutViewSource {
 public:
  ViewSource(const SourceView& view, const std::map<std::string, std::int32_t>& names, std::int32_t format,
             const std::string& file)
      : view_(view), names_(names), format_(format), cursor_(view.statements, file, view.line) {}
  ResourceSourceCursor& Statements() override { return cursor_; }
  std::int32_t Number() const override { return view_.number; }
  std::array<std::int32_t, 4> Links() const override { return view_.links; }
  // The map is complete before the first record is encoded, so a statement may name a view written
  // further down.
  std::int32_t Reference(const std::string& name) override {
    auto it = names_.find(name);
    if (it == names_.end()) cursor_.Fail("no view is named \"" + name + "\"");
    return it->second;
  }
  std::vector<std::string> ChildClasses() const override {
    std::vector<std::string> classes;
    for (const SourceView& c : view_.children) classes.push_back(c.className);
    return classes;
  }
  std::int32_t LayoutFormat() const override { return format_; }

 private:
  const SourceView& view_;
  const std::map<std::string, std::int32_t>& names_;
  std::int32_t format_;
  ResourceSourceCursor cursor_;
};

void WriteBytes(FWMemoryStream& out, const std::vector<std::uint8_t>& bytes) {
  if (!bytes.empty()) out.Write(bytes.data(), std::uint32_t(bytes.size()));
}

std::vector<std::uint8_t> Contents(FWMemoryStream& stream) {
  const std::uint8_t* data = stream.Data();
  return data ? std::vector<std::uint8_t>(data, data + stream.GetSize()) : std::vector<std::uint8_t>{};
}

// The whole body is read before anything is written, so "format" and "ids" may stand before,
// between or after the views, and the last of several counts.
std::vector<std::uint8_t> EncodeLayout(const FWLayoutCodecs& codecs, ResourceSourceCursor& body) {
  std::int32_t format = 2;
  std::int32_t ids = 0;
  std::vector<SourceView> roots;
  while (!body.AtEnd()) {
    if (body.TakeIf("format")) format = std::int32_t(body.TakeInteger(1, 2));
    else if (body.TakeIf("ids")) ids = std::int32_t(body.TakeInteger(kInt32Min, kInt32Max));
    else if (body.TakeIf("view")) roots.push_back(ParseView(body, 0));
    else body.Fail("expected \"format\", \"ids\" or \"view\", not \"" + body.Peek().text + "\"");
  }
  // Counting starts at 1 because 0 in a link means no view.
  std::int32_t next = 1;
  Number(roots, 0, next);
  std::vector<SourceView*> views;
  Flatten(roots, views);
  // Names are unique across the whole layout, not just among siblings; views without one are left
  // out.
  std::map<std::string, std::int32_t> names;
  for (const SourceView* v : views) {
    if (v->name.empty()) continue;
    if (!names.emplace(v->name, v->number).second)
      throw Atlas::ResourceSourceError(body.File(), v->line, "a second view is named \"" + v->name + "\"");
  }

  FWMemoryStream out(FWStream::kReadWrite, FWStream::kBigEndian);
  // The serial stream's header: its version, then a table above the largest number.
  out.WriteUInt8(1);
  out.WriteInt32(std::int32_t(views.size() + 1));
  out.WriteInt32(format);
  out.WriteInt32(ids);
  out.WriteInt32(std::int32_t(views.size()));
  for (const SourceView* v : views) {
    out.Write(v->className.data(), std::uint32_t(v->className.size()));
    out.WriteUInt8(0);
    const std::int64_t lengthAt = out.WriteSizePlaceholder();
    // Taken after the placeholder, so the length covers neither the class name nor itself: a view
    // given as raw { 0102 } gets length 2.
    const std::int64_t start = out.GetPosition();
    ViewSource source(*v, names, format, body.File());
    if (v->raw) {
      WriteBytes(out, source.Statements().TakeHexBytesToEnd());
    } else {
      const FWLayoutClassCodec* codec = codecs.Find(v->className);
      if (!codec)
        throw Atlas::ResourceSourceError(body.File(), v->line,
                                         "no codec for the view class \"" + v->className + "\"; give its record raw");
      codec->encode(source, out);
      // Tokens the codec left unread fail the compile instead of being dropped silently.
      source.Statements().ExpectEnd();
    }
    out.PatchInt32At(lengthAt, std::int32_t(out.GetPosition() - start));
  }
  return Contents(out);
}

// --- Dumping.

struct Record {
  std::string className;
  std::vector<std::uint8_t> data;
  std::optional<FWLayoutRecordText> text;  // none: given raw
  std::int32_t parent = 0;
  int depth = 0;
};

// Tells whether a class name from the stream can be written in the dump as a bare word and be
// parsed again as one.
bool IsWord(const std::string& s) {
  if (s.empty() || s.size() > kMaxClassName || IsReservedWord(s)) return false;
  // The character is unsigned because isalnum is undefined for negative values other than EOF.
  for (unsigned char c : s)
    if (!std::isalnum(c) && c != '_' && c != '.' && c != '+' && c != '-') return false;
  return true;
}

std::string NameOf(std::int32_t number) { return "v" + std::to_string(number); }

class LayoutPrinter {
 public:
  LayoutPrinter(const std::vector<Record>& records, const std::set<std::int32_t>& named)
      : records_(records), named_(named) {
    // Records are visited in ascending order, so each list keeps siblings in the order of their
    // records.
    for (std::size_t i = 0; i < records.size(); ++i) children_[records[i].parent].push_back(std::int32_t(i + 1));
  }
  void Print(std::int32_t parent, const std::string& indent, std::string& out) const {
    auto it = children_.find(parent);
    if (it == children_.end()) return;
    for (std::int32_t number : it->second) {
      const Record& r = records_[std::size_t(number - 1)];
      out += indent + "view " + r.className;
      // Only views that some statement refers to get a name, made from the number: view 2 becomes
      // "v2", whatever the source called it.
      if (named_.count(number)) out += " " + NameOf(number);
      if (!r.text) out += " raw";
      out += " {\n";
      const std::string inner = indent + "    ";
      if (r.text) {
        for (const FWLayoutStatement& s : r.text->statements) {
          out += inner + s.text;
          for (std::int32_t ref : s.references) out += " " + NameOf(ref);
          out += "\n";
        }
      } else {
        out += Atlas::FormatHexLines(r.data, inner);
      }
      Print(number, inner, out);
      out += indent + "}\n";
    }
  }

 private:
  const std::vector<Record>& records_;
  const std::set<std::int32_t>& named_;
  std::map<std::int32_t, std::vector<std::int32_t>> children_;
};

// Gives no text, rather than throwing a stream error, when the bytes do not form a layout that can
// be written as source.
std::optional<std::string> DecodeLayout(const FWLayoutCodecs& codecs, std::span<const std::uint8_t> bytes) {
  std::vector<Record> records;
  std::int32_t format = 0, ids = 0;
  try {
    FWMemoryStream in(FWStream::kReadOnly, FWStream::kBigEndian, bytes.data(), std::uint32_t(bytes.size()));
    if (in.ReadUInt8() != 1) return std::nullopt;
    const std::int32_t table = in.ReadInt32();
    format = in.ReadInt32();
    ids = in.ReadInt32();
    const std::int32_t count = in.ReadInt32();
    // Bounds the count by the bytes left before any record is read: with 12 bytes left, at most 2
    // records are accepted. The table must be one above the count, as EncodeLayout writes it.
    if (count < 0 || count > (in.GetSize() - in.GetPosition()) / kLeastRecordSize || table != count + 1 ||
        (format != 1 && format != 2))
      return std::nullopt;
    for (std::int32_t i = 0; i < count; ++i) {
      Record r;
      for (char c; (c = char(in.ReadUInt8())) != '\0';) r.className += c;
      const std::int32_t length = in.ReadInt32();
      // The length is checked against the bytes left before the buffer is sized from it.
      if (!IsWord(r.className) || length < 0 || length > in.GetSize() - in.GetPosition()) return std::nullopt;
      r.data.resize(std::size_t(length));
      if (length > 0) in.Read(r.data.data(), std::uint32_t(length));
      records.push_back(std::move(r));
    }
    if (in.GetPosition() != in.GetSize()) return std::nullopt;
  } catch (const FWException&) {
    return std::nullopt;
  }

  const auto count = std::int32_t(records.size());
  auto inRange = [count](std::int32_t n) { return n >= 1 && n <= count; };
  for (std::int32_t i = 0; i < count; ++i) {
    Record& r = records[std::size_t(i)];
    const FWLayoutClassCodec* codec = codecs.Find(r.className);
    if (!codec || !codec->decode) continue;
    try {
      FWMemoryStream in(FWStream::kReadOnly, FWStream::kBigEndian, r.data.data(), std::uint32_t(r.data.size()));
      FWLayoutRecordText text;
      // The text is kept only if the codec read every byte and found the number that fits the
      // record's place. Otherwise the record stays raw, so its bytes are dumped unchanged.
      if (codec->decode(in, format, text) && in.GetPosition() == in.GetSize() && text.number == i + 1) r.text = text;
    } catch (const FWException&) {
    }
  }
  // Where each record sits: its own parent link, or for a record given raw,
  // what the records that refer to it say.
  for (std::int32_t i = 0; i < count; ++i) {
    Record& r = records[std::size_t(i)];
    const std::int32_t number = i + 1;
    if (r.text) {
      r.parent = r.text->links[0];
    } else {
      // The first decoded record that links here decides. A sibling shares its own parent; a
      // record whose first child this is becomes the parent. If record 1 has first child 2, raw
      // record 2 gets parent 1. With no such record the parent stays 0 and the view prints at the
      // top.
      for (const Record& other : records) {
        if (!other.text) continue;
        const auto& l = other.text->links;
        if (l[2] == number || l[3] == number) r.parent = other.text->links[0];
        else if (l[1] == number) r.parent = std::int32_t(&other - records.data()) + 1;
        else continue;
        break;
      }
    }
    // Written in order, a parent comes before its sub-views.
    if (r.parent != 0 && (!inRange(r.parent) || r.parent >= number)) return std::nullopt;
    r.depth = r.parent ? records[std::size_t(r.parent - 1)].depth + 1 : 0;
    if (r.depth > kMaxDepth) return std::nullopt;
  }
  std::set<std::int32_t> named;
  for (const Record& r : records) {
    if (!r.text) continue;
    for (const FWLayoutStatement& s : r.text->statements)
      for (std::int32_t ref : s.references) {
        // A reference outside the records would print a name that no view carries, so the whole
        // dump is refused.
        if (!inRange(ref)) return std::nullopt;
        named.insert(ref);
      }
  }

  std::string out;
  // Left out for 2, which EncodeLayout assumes when the source gives no format.
  if (format != 2) out += "format " + std::to_string(format) + "\n";
  out += "ids " + std::to_string(ids) + "\n";
  LayoutPrinter(records, named).Print(0, "", out);
  return out;
}

}  // namespace

void FWLayoutCodecs::Register(const std::string& className, FWLayoutClassCodec codec) {
  if (!codecs_.emplace(className, std::move(codec)).second)
    throw std::logic_error("the view class " + className + " has a layout codec already");
}

// Null means no codec: compiling then fails unless the view is raw, while dumping falls back to
// raw. The pointer stays good across later registrations, since std::map does not move its
// elements.
const FWLayoutClassCodec* FWLayoutCodecs::Find(const std::string& className) const {
  auto it = codecs_.find(className);
  return it == codecs_.end() ? nullptr : &it->second;
}

// Both functions hold the shared pointer, so the codecs live as long as the encoder or a copy of
// it. The pointer is dereferenced unchecked and must not be null.
Atlas::ResourceEncoder FWMakeWindowLayoutEncoder(std::shared_ptr<const FWLayoutCodecs> codecs) {
  Atlas::ResourceEncoder encoder;
  encoder.type = Atlas::MakeFourCC("WINT");
  encoder.encode = [codecs](ResourceSourceCursor& body) { return EncodeLayout(*codecs, body); };
  encoder.decode = [codecs](std::span<const std::uint8_t> bytes) { return DecodeLayout(*codecs, bytes); };
  return encoder;
}
