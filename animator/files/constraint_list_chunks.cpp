/*
 * Saves an element's linked chain of constraint nodes and builds it again in two stages. Writing
 * walks the chain and turns each target into a pair of element kind and index. Reading makes an
 * engine and a target list for each node, links the nodes and hands the chain to the element, with
 * the targets still held as pairs. ConstraintListsResolve then goes over the whole scene and turns
 * the pairs into elements, so it must run after the last read.
 */
#include "animator/files/constraint_list_chunks.h"

#include <memory>
#include <vector>

#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/rigging/constraint_node_lists.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"

using Atlas::MakeFourCC;

namespace {

constexpr Atlas::FourCC kConl = MakeFourCC("conl");
constexpr Atlas::FourCC kCons = MakeFourCC("cons");

void WriteNode(Atlas::Strm_Stream& s, const ConstraintNode& node) {
  FormScope form(s, kCons);
  // A node without an engine gets no 'vtyp' or 'priv', and ReadNode drops such a record because it
  // ends with no engine.
  if (node.engine) {
    ChunkWriteHeader(s, MakeFourCC("vtyp"), 8);
    Atlas::Strm_Write32(s, std::uint32_t(node.engine->GetTypeCode()));
    Atlas::Strm_Write32(s, std::uint32_t(node.engine->GetSubCode()));
    ChunkScope priv(s, MakeFourCC("priv"));
    node.engine->Write(s);
    priv.Complete();
  }
  for (const ConstraintTarget& t : node.targets) {
    // Four words make the 16 bytes: a constant 1 that the reader passes over, the target's kind,
    // its index and its weight channel.
    ChunkWriteHeader(s, MakeFourCC("trgt"), 16);
    Atlas::Strm_Write32(s, 1);
    // A target deleted from the scene stays in its node, maybe freed: it is
    // saved as no element, keeping the order of the others.
    const Element* e = Element_IfInScene(t.element);
    // Widening through a signed 16-bit value keeps a negative kind intact: -1 is stored as
    // 0xFFFFFFFF and reads back as -1.
    Atlas::Strm_Write32(s, e ? std::uint32_t(std::int32_t(std::int16_t(Atlas::ObjectNodeKind(e)))) : 0u);
    // ReadNode takes an index of 0 or less as no element, so a live target needs an index from 1
    // up.
    Atlas::Strm_Write32(s, e ? std::uint32_t(Element_IndexInKind(e)) : 0u);
    Atlas::Strm_Write32(s, std::uint32_t(t.weightChannel));
  }
  ChunkWriteHeader(s, MakeFourCC("chid"), 4);
  Atlas::Strm_Write32(s, std::uint32_t(node.channelId));
  form.Complete();
}

// A fixed-size chunk of another size is a cut or broken record.
void ExpectSize(const ProjectChunk& c, std::uint32_t size) {
  if (c.size != size) throw Atlas::Strm_FormatErrorX();
}

struct NodeFree {
  void operator()(ConstraintNode* n) const { ConstraintNodeFree(n); }
};
using NodeHolder = std::unique_ptr<ConstraintNode, NodeFree>;

// One 'cons' body; null for a kind this program lacks.
NodeHolder ReadNode(Atlas::Strm_Stream& s, std::uint32_t size, Element* element) {
  // Holds the engine until a node takes it, so an exception from a bad chunk frees it.
  std::unique_ptr<ConstraintEngine> engine;
  std::vector<ConstraintTarget> targets;
  std::int32_t folder = 0;
  WalkChunks(s, size, [&](const ProjectChunk& c, Atlas::Strm_Stream& b) {
    switch (c.id) {
      case MakeFourCC("vtyp"): {
        ExpectSize(c, 8);
        const auto type = std::int32_t(Atlas::Strm_Read32(b));
        const auto sub = std::int32_t(Atlas::Strm_Read32(b));
        engine.reset(ConstraintInventoryFind(element, type, sub));
        break;
      }
      case MakeFourCC("priv"):
        // The settings need the engine made by 'vtyp', so WriteNode puts that chunk first; a
        // 'priv' met before it is left unread.
        if (engine) engine->Read(b, std::int32_t(c.size));
        break;
      case MakeFourCC("trgt"): {
        ExpectSize(c, 16);
        (void)Atlas::Strm_Read32(b);
        ConstraintTarget t;
        t.readKind = std::int32_t(Atlas::Strm_Read32(b));
        t.value = std::int32_t(Atlas::Strm_Read32(b));
        t.weightChannel = std::int32_t(Atlas::Strm_Read32(b));
        // A reference to no element stays a null target.
        if (t.value <= 0) t.value = 0;
        targets.push_back(t);
        break;
      }
      case MakeFourCC("chid"):
        ExpectSize(c, 4);
        folder = std::int32_t(Atlas::Strm_Read32(b));
        break;
      default:
        break;
    }
  });
  if (!engine) return nullptr;
  NodeHolder node(ConstraintNodeNewFromRecord(engine.get(), targets, folder));
  // Released only after the node exists: if making the node throws, the engine is still freed
  // here.
  engine.release();
  return node;
}

}  // namespace

void WriteConstraintList(Atlas::Strm_Stream& s, const Element* element) {
  Atlas::ObjectNode* head = Element_GetLinkedObject(element);
  if (!head) return;
  FormScope form(s, kConl);
  for (Atlas::ObjectNode* n = head; n; n = Atlas::ObjectNodeNext(n)) WriteNode(s, *static_cast<ConstraintNode*>(n));
  form.Complete();
}

void ReadConstraintList(Atlas::Strm_Stream& s, std::uint32_t size, Element* element) {
  std::vector<NodeHolder> nodes;
  WalkChunks(s, size, [&](const ProjectChunk& c, Atlas::Strm_Stream& b) {
    if (!c.IsForm(kCons)) return;
    if (NodeHolder node = ReadNode(b, c.size, element)) nodes.push_back(std::move(node));
  });
  // Whole, or not at all: the nodes link up only once every one was read.
  ConstraintNode* head = nullptr;
  ConstraintNode* last = nullptr;
  // Nodes are appended in file order; when the second of three was dropped, the third follows the
  // first directly.
  for (NodeHolder& n : nodes) {
    ConstraintNode* node = n.release();
    if (last)
      Atlas::ObjectNodeInsertAfter(last, node);
    else
      head = node;
    last = node;
  }
  // Reached only when the walk did not throw. An empty 'conl' leaves head null, so the element
  // ends up with no constraints.
  if (Atlas::ObjectNode* old = Element_GetLinkedObject(element)) ConstraintListFree(old);
  Element_SetLinkedObject(element, head);
}

void ConstraintListsResolve() {
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    for (Atlas::ObjectNode* n = Element_GetLinkedObject(e); n; n = Atlas::ObjectNodeNext(n)) {
      auto* node = static_cast<ConstraintNode*>(n);
      ConstraintTargetsResolve(node);
      node->targetsChanged = true;
      // The file keeps the locks, not who set them: the constraint's
      // channels are free again once it goes.
      ConstraintNodeBuildDrivenList(node);
      for (ConstraintChannelTarget& t : node->channelTargets) t.flag = 1;
    }
}

void ConstraintListChunks_Register() {
  ElementSubForms_Register(kConl, [](Atlas::Strm_Stream& s, std::uint32_t size, Element* element, std::int16_t) {
    ReadConstraintList(s, size, element);
  });
}
