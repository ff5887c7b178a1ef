/*
 * Saves the path window's editor state as chunks of a 'pedt' FORM and reads it back. Writing goes
 * straight through the view: numbers, colours, curve entries, then the tree of rows, where
 * WriteNode and WriteChannelNodeList call each other for nested folders. Reading mirrors this with
 * ReadNode and ReadNodeList, but collects the result in a copy of the view and a separate chain of
 * rows. The caller's view takes the copy only after the whole body was read, so a refused record
 * costs it no more than its curve entries. 'vers' has to come before 'list', because the layout of
 * the entries depends on it.
 */
#include "animator/files/path_editor_chunks.h"

#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "animator/files/chunk_body.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"
#include "animator/channels/channel.h"
#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"
#include "base/object_list.h"
#include "framework/channel_tree.h"

namespace {

using Atlas::MakeFourCC;
using Links = TreeNode<FWChannelNode>;

// From 1001 on, an entry record ends with its scale; ReadMember compares against the same number.
constexpr std::int32_t kVersion = 1001;
// A position in this table is the index into the view's colours, for writing and for reading.
// Changing the order here would swap colours in files already saved.
constexpr Atlas::FourCC kColourIds[kCurveColourCount] = {
    MakeFourCC("cbak"), MakeFourCC("cgrd"), MakeFourCC("cpth"), MakeFourCC("ccth"), MakeFourCC("ctmv"),
    MakeFourCC("cspd"), MakeFourCC("cacc"), MakeFourCC("csnp"), MakeFourCC("cttr"), MakeFourCC("ckey"),
    MakeFourCC("ctme"), MakeFourCC("crnt"), MakeFourCC("crnd"), MakeFourCC("crlf"), MakeFourCC("crlb")};

// A record that breaks the limits: read error 3.
struct Refused : std::exception {};

void U32(Atlas::Strm_Stream& s, const char (&id)[5], std::uint32_t v) {
  ChunkWriteHeader(s, MakeFourCC(id), 4);
  Atlas::Strm_Write32(s, v);
}

// Pairs are single-precision numbers in doubles: a record read back and
// written again gives the same bytes.
void Pair(Atlas::Strm_Stream& s, const char (&id)[5], double a, double b) {
  // The 16 bytes are two doubles. The narrowing loses digits on purpose: 0.1 is stored as about
  // 0.10000000149, and narrowing that again changes nothing.
  ChunkWriteHeader(s, MakeFourCC(id), 16);
  Atlas::Strm_WriteDouble(s, float(a));
  Atlas::Strm_WriteDouble(s, float(b));
}

// Alpha goes in the top byte, then red, green and blue: alpha 255, red 16, green 32, blue 48 give
// 0xFF102030.
std::uint32_t ColourWord(const FWColor& c) {
  return std::uint32_t(c.alpha) << 24 | std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
}

// A 32-bit length followed by the bare bytes, with no terminator; ReadName relies on that length.
void WriteName(Atlas::Strm_Stream& s, const FWChannelNode* node) {
  const FWString& name = const_cast<FWChannelNode*>(node)->GetText();
  Atlas::Strm_Write32(s, name.Length());
  ChunkWriteBytes(s, name.Data(), name.Length());
}

// The body length depends on the name and, for a folder, on all the rows below it, so the chunk is
// written through a ChunkScope and not with a size fixed beforehand.
void WriteNode(Atlas::Strm_Stream& s, const FWChannelNode* node) {
  if (auto* folder = dynamic_cast<const FWChannelFolder*>(node)) {
    ChunkScope chunk(s, MakeFourCC("fold"));
    WriteName(s, node);
    Atlas::Strm_Write8(s, folder->IsExpanded() ? 1 : 0);
    // An empty folder still gets its list, with a count of 0, because ReadNode expects a count
    // after the expanded byte.
    WriteChannelNodeList(s, node->Links::FirstChild());
    chunk.Complete();
  } else if (auto* item = dynamic_cast<const FWChannelItem*>(node)) {
    ChunkScope chunk(s, MakeFourCC("node"));
    WriteName(s, node);
    Atlas::Strm_Write32(s, std::uint32_t(item->GetId()));
    // Must be exactly 1 for a ticked row: ReadNode takes any other number as unticked.
    Atlas::Strm_Write32(s, const_cast<FWChannelItem*>(item)->IsChecked() ? 1 : 0);
    const FWColor* c = item->GetColor();
    // The colour's third, second and first byte: blue, green, red.
    Atlas::Strm_Write8(s, c->red);
    Atlas::Strm_Write8(s, c->green);
    Atlas::Strm_Write8(s, c->blue);
    chunk.Complete();
  }
}

// A position past the end counts as nothing left. A plain subtraction would wrap: at 12 with an
// end of 10 it would give 4294967294 and let every length check pass.
std::uint32_t Remaining(Atlas::Strm_Stream& s) {
  const std::uint32_t at = s.GetPosition(), end = s.GetSize();
  return end > at ? end - at : 0;
}

// The length is checked before the string is made, so a damaged length cannot ask for gigabytes. A
// long name is read whole and cut afterwards, which keeps the stream in step: of 300 bytes all are
// consumed and the first 255 kept.
std::string ReadName(Atlas::Strm_Stream& s) {
  const std::uint32_t n = Atlas::Strm_Read32(s);
  if (n > Remaining(s)) throw Refused();
  std::string name(n, '\0');
  if (n) s.Read(name.data(), n);
  if (name.size() > 255) name.resize(255);
  return name;
}

// The nodes are gathered first, since the walk needs the links of living nodes. Going backwards
// through the preorder deletes children before their parent: a folder A with rows B and C is
// listed A, B, C and deleted C, B, A.
void DeleteRows(FWChannelNode* first) {
  std::vector<FWChannelNode*> nodes;
  PreorderTraversal<FWChannelNode> walk(first, true);
  for (FWChannelNode* n = walk.First(); n; n = walk.Next()) nodes.push_back(n);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) delete *it;
}

// Declared ahead because a folder's body holds such a list: the two readers call each other, with
// depth one higher for each folder entered.
FWChannelNode* ReadNodeList(Atlas::Strm_Stream& s, FWChannelNodeManager* owner, int depth);

// One node chunk; null for a chunk of another kind, which is skipped.
FWChannelNode* ReadNode(Atlas::Strm_Stream& s, FWChannelNodeManager* owner, int depth) {
  // A chunk header is 8 bytes, the id and the size.
  if (Remaining(s) < 8) throw Refused();
  const Atlas::FourCC id = Atlas::Strm_Read32(s);
  const std::uint32_t size = Atlas::Strm_Read32(s);
  if (size > Remaining(s)) throw Refused();
  ChunkBodyStream body(s, size);
  FWChannelNode* node = nullptr;
  if (id == MakeFourCC("fold")) {
    // Top rows have depth 0, so folders at depths 0 to 63 are taken and one at 64 is refused. This
    // bounds the recursion whatever the file says.
    if (depth >= kPathNodeNestingLimit) throw Refused();
    auto* folder = new FWChannelFolder;
    node = folder;
    try {
      folder->SetTextC(ReadName(body).c_str());
      folder->SetExpanded(Atlas::Strm_Read8(body) != 0);
      FWChannelNode* child = ReadNodeList(body, owner, depth + 1);
      // The siblings are listed before any is moved, because unlinking one takes away the link
      // that leads to the next. Adding each as last child keeps the file's order.
      std::vector<FWChannelNode*> children;
      for (FWChannelNode* c = child; c; c = c->Links::NextPeer()) children.push_back(c);
      for (FWChannelNode* c : children) {
        c->Links::Unlink();
        folder->AddLastChild(c);
      }
    } catch (...) {
      DeleteRows(folder);
      throw;
    }
  } else if (id == MakeFourCC("node") || id == MakeFourCC("item")) {
    auto* item = new FWChannelItem;
    node = item;
    try {
      item->SetTextC(ReadName(body).c_str());
      item->SetId(std::int32_t(Atlas::Strm_Read32(body)));
      // An 'item' chunk has no tick word and counts as ticked. The test of the id must stay on the
      // left: it keeps the read from happening, which would otherwise swallow the colour bytes.
      const bool ticked = id == MakeFourCC("item") || Atlas::Strm_Read32(body) == 1;
      if (!ticked) item->SetChecked(false);
      // The three reads run from left to right, so the bytes are taken as red, green, blue, just
      // as WriteNode puts them. Alpha is not stored and becomes 255.
      const std::uint8_t r = Atlas::Strm_Read8(body), g = Atlas::Strm_Read8(body), b = Atlas::Strm_Read8(body);
      item->SetColor(FWColor::RGB(r, g, b, 255));
    } catch (...) {
      delete item;
      throw;
    }
  }
  // Passes over whatever the branches left unread, so that the next header is looked for at the
  // end of this chunk.
  body.Finish();
  if (node) node->SetOwner(owner);
  return node;
}

// The count is held against the bytes left: every node takes 8 at least.
FWChannelNode* ReadNodeList(Atlas::Strm_Stream& s, FWChannelNodeManager* owner, int depth) {
  const std::uint32_t count = Atlas::Strm_Read32(s);
  // With 32 bytes left a count of 4 passes and 5 is refused before any node is made.
  if (count > Remaining(s) / 8) throw Refused();
  FWChannelNode* first = nullptr;
  FWChannelNode* last = nullptr;
  try {
    for (std::uint32_t n = 0; n < count; ++n) {
      FWChannelNode* node = ReadNode(s, owner, depth);
      // The count is of chunks, not of rows: a skipped chunk uses up one turn, and the chain comes
      // out shorter than the count.
      if (!node) continue;
      if (last) node->LinkAfter(last);
      else first = node;
      last = node;
    }
  } catch (...) {
    // Frees the finished rows of this level. The row that failed was already freed by its own
    // ReadNode call.
    DeleteRows(first);
    throw;
  }
  return first;
}

// A step read back: 0 or less keeps the one the state has.
double Positive(double read, double kept) { return read > 0 ? read : kept; }

}  // namespace

// Counts the siblings only; rows inside a folder are counted by that folder's own list. A null
// first row writes a count of 0.
void WriteChannelNodeList(Atlas::Strm_Stream& s, const FWChannelNode* first) {
  std::uint32_t count = 0;
  for (const FWChannelNode* n = first; n; n = n->Links::NextPeer()) ++count;
  Atlas::Strm_Write32(s, count);
  for (const FWChannelNode* n = first; n; n = n->Links::NextPeer()) WriteNode(s, n);
}

void WritePathEditorState(Atlas::Strm_Stream& s, const FCurveView& v, const FWChannelNode* firstRow,
                          std::int16_t doff, std::int16_t focs) {
  FormScope form(s, MakeFourCC("pedt"));
  U32(s, "vers", kVersion);
  U32(s, "flag", v.displayFlags);
  Pair(s, "grfs", v.timeScale, v.valueScale);
  Pair(s, "grfo", v.timeOffset, v.valueOffset);
  Pair(s, "grds", v.timeGridStep, v.valueGridStep);
  Pair(s, "grdr", v.timeGridMinPixels, v.valueGridMinPixels);
  Pair(s, "snap", v.timeSnapStep, v.valueSnapStep);
  U32(s, "ruly", std::uint32_t(v.rulerMarker));
  U32(s, "rult", std::uint32_t(v.rulerTickStyle));
  U32(s, "ruld", std::uint32_t(v.rulerDivisions));
  Pair(s, "rngt", v.timeFrom, v.timeTo);
  Pair(s, "rngd", v.valueFrom, v.valueTo);
  for (int n = 0; n < kCurveColourCount; ++n) {
    ChunkWriteHeader(s, kColourIds[n], 4);
    Atlas::Strm_Write32(s, ColourWord(v.colors[n]));
  }
  if (!v.curveSet.entries.empty()) {
    FormScope list(s, MakeFourCC("list"));
    U32(s, "tota", std::uint32_t(v.curveSet.entries.size()));
    ChunkWriteHeader(s, MakeFourCC("csel"), 8);
    Atlas::Strm_WriteDouble(s, v.curveSet.nextHue);
    U32(s, "nxid", std::uint32_t(v.curveSet.nextKey));
    for (const auto& [key, e] : v.curveSet.entries) {
      // A bound entry names its channel by element kind, index and id.
      std::uint32_t kind = e.elementKind, id = e.channelId, index = e.elementIndex;
      // A bound entry is described from its live channel, as the stored numbers may be out of
      // date. An unbound one writes its stored numbers again, so a state saved before binding
      // keeps its references.
      if (e.channel && e.channel->element) {
        kind = Atlas::ObjectNodeKind(e.channel->element);
        id = std::uint32_t(e.channel->id);
        index = std::uint32_t(Element_IndexInKind(e.channel->element));
      }
      // Seven 32-bit words and one double: 28 + 8 = 36. The size has to follow any change to the
      // fields below.
      ChunkWriteHeader(s, MakeFourCC("memv"), 36);
      Atlas::Strm_Write32(s, 1000);
      Atlas::Strm_Write32(s, std::uint32_t(key));
      // The edited mark is added to the written word only, not to the entry. Without the null
      // test, unbound entries would all be marked whenever the view has no active channel.
      Atlas::Strm_Write32(s, e.flags | (e.channel && e.channel == v.active ? kCurveEntryEdited : 0));
      Atlas::Strm_Write32(s, ColourWord(e.colour));
      Atlas::Strm_Write32(s, kind);
      Atlas::Strm_Write32(s, id);
      Atlas::Strm_Write32(s, index);
      Atlas::Strm_WriteDouble(s, e.scale);
    }
    list.Complete();
  }
  if (firstRow) {
    FormScope hier(s, MakeFourCC("hier"));
    WriteChannelNodeList(s, firstRow);
    hier.Complete();
  }
  // Sign-extended to 32 bits: -1 is stored as 0xFFFFFFFF, and the reader's cast to 16 bits gives
  // -1 again.
  U32(s, "doff", std::uint32_t(std::int32_t(doff)));
  U32(s, "focs", std::uint32_t(std::int32_t(focs)));
  form.Complete();
}

namespace {

// Takes the fields in the order WritePathEditorState puts them after the key. The version is that
// of the whole 'pedt', not the word at the head of a 'memv'; below 1001 there is no scale to read
// and it becomes 1.
FCurveEntry ReadMember(Atlas::Strm_Stream& s, std::int32_t version) {
  FCurveEntry e;
  e.flags = Atlas::Strm_Read32(s);
  const std::uint32_t colour = Atlas::Strm_Read32(s);
  e.colour = FWColor::FromWord(colour);
  e.elementKind = Atlas::Strm_Read32(s);
  e.channelId = Atlas::Strm_Read32(s);
  e.elementIndex = Atlas::Strm_Read32(s);
  e.scale = version >= 1001 ? Atlas::Strm_ReadDouble(s) : 1.0;
  // A scale that is no number would spoil every value drawn and fitted.
  if (!std::isfinite(e.scale)) e.scale = 1.0;
  return e;
}

double ReadDoubleOf(Atlas::Strm_Stream& s) { return Atlas::Strm_ReadDouble(s); }

}  // namespace

// Takes three record kinds: 'memv' and 'mem2' carry their key, 'memb' does not. A key that occurs
// twice keeps the later record. The set's next hue and next key stay as they were if their chunks
// are absent.
void ReadPathMemberList(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t version, FCurveSet& set) {
  set.entries.clear();
  std::int32_t running = 1, total = 0;
  WalkChunks(s, size, [&](const ProjectChunk& chunk, Atlas::Strm_Stream& body) {
    switch (chunk.id) {
      case MakeFourCC("tota"):
        total = std::int32_t(Atlas::Strm_Read32(body));
        running = 1;
        break;
      case MakeFourCC("csel"): set.nextHue = ReadDoubleOf(body); break;
      case MakeFourCC("nxid"): set.nextKey = std::int32_t(Atlas::Strm_Read32(body)); break;
      case MakeFourCC("memv"): {
        Atlas::Strm_Read32(body);  // the record's version
        const std::int32_t id = std::int32_t(Atlas::Strm_Read32(body));
        set.entries[id] = ReadMember(body, version);
        break;
      }
      case MakeFourCC("mem2"): {
        const std::int32_t id = std::int32_t(Atlas::Strm_Read32(body));
        set.entries[id] = ReadMember(body, version);
        break;
      }
      case MakeFourCC("memb"):
        // Records without a key are numbered from 1 as they come, up to the announced total. With
        // a 'tota' of 2, three records give entries 1 and 2, the third is dropped and the next key
        // is 3. Without a 'tota' before them none are taken.
        if (running > total) break;
        set.entries[running] = ReadMember(body, version);
        set.nextKey = ++running;
        break;
      default: break;
    }
  });
}

int ReadPathEditorState(Atlas::Strm_Stream& s, std::uint32_t size, FCurveView& v, FWChannelNodeManager* owner,
                        FWChannelNode** firstRow, std::int16_t* doff, std::int16_t* focs) {
  if (firstRow) *firstRow = nullptr;
  // Starting from a copy means that a chunk absent from the record leaves the present value in
  // place.
  FCurveView read = v;
  FWChannelNode* rows = nullptr;
  std::int32_t version = kVersion;
  std::int16_t readDoff = doff ? *doff : 0, readFocs = focs ? *focs : 0;
  try {
    WalkChunks(s, size, [&](const ProjectChunk& chunk, Atlas::Strm_Stream& body) {
      // A number that is not finite keeps the state's own: offsets and
      // selections of no number could not be zoomed or dragged back.
      auto pair = [&](double& a, double& b) {
        // Both numbers are read before either is tested, so a bad first one does not shift the
        // second.
        const double x = float(Atlas::Strm_ReadDouble(body)), y = float(Atlas::Strm_ReadDouble(body));
        if (std::isfinite(x)) a = x;
        if (std::isfinite(y)) b = y;
      };
      auto steps = [&](double& a, double& b) {
        // Starting from 0 makes a number that is not finite look like a step of 0, which Positive
        // then turns down.
        double x = 0, y = 0;
        pair(x, y);
        a = Positive(x, a), b = Positive(y, b);
      };
      if (chunk.IsForm(MakeFourCC("hier"))) {
        // A second 'hier' replaces the first. The pointer is cleared before the read because
        // ReadNodeList may throw, and the handler below would then delete the same rows again.
        DeleteRows(rows);
        rows = nullptr;
        rows = ReadNodeList(body, owner, 0);
        return;
      }
      if (chunk.IsForm(MakeFourCC("list"))) {
        ReadPathMemberList(body, chunk.size, version, read.curveSet);
        return;
      }
      for (int n = 0; n < kCurveColourCount; ++n)
        if (chunk.id == kColourIds[n]) {
          read.colors[n] = FWColor::FromWord(Atlas::Strm_Read32(body));
          return;
        }
      switch (chunk.id) {
        case MakeFourCC("vers"): version = std::int32_t(Atlas::Strm_Read32(body)); break;
        case MakeFourCC("flag"): read.displayFlags = Atlas::Strm_Read32(body); break;
        case MakeFourCC("grfs"): {
          double a = 0, b = 0;
          // A number that was not finite leaves 0 here, which is not normal either, so the old
          // scale stays. Negative scales are accepted, unlike negative steps.
          pair(a, b);
          // Scales stay usable numbers: a zero scale could not be zoomed back.
          if (std::isnormal(a)) read.timeScale = a;
          if (std::isnormal(b)) read.valueScale = b;
          break;
        }
        case MakeFourCC("grfo"): pair(read.timeOffset, read.valueOffset); break;
        case MakeFourCC("grds"): steps(read.timeGridStep, read.valueGridStep); break;
        case MakeFourCC("grdr"): pair(read.timeGridMinPixels, read.valueGridMinPixels); break;
        case MakeFourCC("snap"): steps(read.timeSnapStep, read.valueSnapStep); break;
        case MakeFourCC("ruly"): read.rulerMarker = std::int32_t(Atlas::Strm_Read32(body)); break;
        case MakeFourCC("rult"): read.rulerTickStyle = std::int32_t(Atlas::Strm_Read32(body)); break;
        case MakeFourCC("ruld"): {
          const std::int32_t d = std::int32_t(Atlas::Strm_Read32(body));
          if (d > 0) read.rulerDivisions = d;
          break;
        }
        case MakeFourCC("rngt"): pair(read.timeFrom, read.timeTo); break;
        case MakeFourCC("rngd"): pair(read.valueFrom, read.valueTo); break;
        case MakeFourCC("doff"): readDoff = std::int16_t(Atlas::Strm_Read32(body)); break;
        case MakeFourCC("focs"): readFocs = std::int16_t(Atlas::Strm_Read32(body)); break;
        default: break;
      }
    });
  } catch (...) {
    // These are rows of a 'hier' that was read in full before a later chunk failed; a list that
    // fails halfway frees its own.
    DeleteRows(rows);
    CurveSet_Clear(v.curveSet);
    return kPathReadRefused;
  }
  // Entries come unbound; the window binds them to their channels.
  for (auto& [key, e] : read.curveSet.entries) e.channel = nullptr;
  // From here on nothing is refused: the view, the rows and the two words are handed over
  // together.
  v = std::move(read);
  if (firstRow) *firstRow = rows;
  else DeleteRows(rows);
  if (doff) *doff = readDoff;
  if (focs) *focs = readFocs;
  return 0;
}
