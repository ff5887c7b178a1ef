/*
 * Saves and restores the order of the scene's elements and their hierarchy, naming each element by
 * its kind and its index within that kind. Reading looks these names up among the elements of the
 * scene, so the elements must exist, in the same order within their kind, before the lists are
 * read. A record's link and joint are gathered in locals and given to the element once its chunks
 * have been walked. The older list stores child counts in preorder instead of parents, and the
 * parents are rebuilt from them.
 */
#include "animator/files/hierarchy_chunks.h"

#include <vector>

#include "animator/files/fact_fields.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/legacy_attachment_forms.h"
#include "animator/rigging/auto_look_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/link_chunks.h"
#include "animator/scene/link_file_records.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/env_exception.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"
#include "base/user_hooks.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::int16_t kAlertList = 25102;
// The option-word bits an 'oelm' restores; files of version 3010 and older
// also carry bit 14.
constexpr std::uint32_t kRestoredOptionBits = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 6 | 1u << 7 | 1u << 15 | 1u << 31;
constexpr std::uint32_t kOldOptionBit = 1u << 14;
constexpr std::uint32_t kChainJointBit = 1u << 31;

// Puts the kind and the index into the message as parameters 0 and 1. Without a feedback service
// nothing is shown and reading goes on.
void CautionAlert(std::int16_t item, std::int32_t kind, std::int32_t index) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  FWDynamicString text;
  text.SetFromStringList(kAlertList, item);
  FWStr<31> number;
  number.SetNumber(kind);
  text.SubstituteParam(number, 0);
  number.SetNumber(index);
  text.SubstituteParam(number, 1);
  feedback->ShowAlert(kAlertCaution, text);
}

// Reads up to n words the chunk holds whole and skips the rest of it;
// answers how many were read.
int ReadWords(Strm_Stream& s, std::uint32_t size, std::int32_t* out, int n) {
  // Leaves the stream at the end of the chunk, however many words were read. With n of 2, a chunk
  // of 10 bytes gives two words and skips 2 bytes; one of 6 bytes gives a single word and also
  // skips 2, and callers that need both words reject it.
  int read = 0;
  while (read < n && size >= 4) {
    out[read++] = std::int32_t(Atlas::Strm_Read32(s));
    size -= 4;
  }
  Atlas::StreamSkip(s, std::int32_t(size));
  return read;
}

void WriteWords(Strm_Stream& s, FourCC id, std::initializer_list<std::int32_t> words) {
  ChunkScope chunk(s, id);
  for (std::int32_t w : words) Atlas::Strm_Write32(s, std::uint32_t(w));
  chunk.Complete();
}

// The element a (kind, index) pair names; none for an index below 1.
Element* Named(std::int32_t kind, std::int32_t index) {
  // The kind is cut to its low 16 bits with their sign: 65541 is looked up as kind 5.
  return index >= 1 ? Element_NthOfKind(std::int32_t(std::int16_t(kind)), index) : nullptr;
}

// Whether making parent the element's parent would close a circle of
// parent words (the element itself or one of its descendants).
bool ClosesCircle(Element* element, Element* parent) {
  // Walks up from the new parent. If A is the parent of B, making B the parent of A meets A on the
  // second step. A null parent closes nothing. The walk ends only because the parent words already
  // in place form no circle above it.
  for (Element* p = parent; p; p = Element_GetParent(p))
    if (p == element) return true;
  return false;
}

void PollCancel() {
  std::uint8_t cancelled = 0;
  User_PollCancelKey(cancelled);
  // Leaves as an exception, so a cancel passes through the open FORM scopes of the writer to
  // whoever asked for the save.
  if (cancelled) throw User_KeyCancelX();
}

// A legacy 'GLNK' record into the link and joint records.
void ReadLegacyLink(Strm_Stream& s, std::uint32_t size, std::int32_t version, HierarchyLink* link,
                    JointConstraint* joint) {
  LinkFileRecord record;
  InitObjectTransformRecord(&record);
  TransferObjectTransformRecord(s, &record, std::int32_t(size), 0);
  // The stored matrix does not count for version 100 or lower; it is zeroed before the record is
  // converted.
  if (version <= 100)
    for (auto& row : record.matrix.m)
      for (double& v : row) v = 0;
  // The conversion answers flags as well, which are not used here.
  std::uint32_t flags = 0;
  HierarchyLinkFromFileRecord(&record, link, joint, DefaultLinkFlags(), &flags);
}

void ReadAutoLook(Strm_Stream& s, std::uint32_t size, Element* element) {
  AutoLookServices* autoLook = AutoLook::Get();
  // Null without the service. The chunks are walked all the same, so that the stream ends up
  // behind the FORM, and no target is added.
  Atlas::ObjectNode* constraint = autoLook ? autoLook->AutoLook_Create(element) : nullptr;
  ChunkReader r(s, size, kChunkForm, MakeFourCC("loka"));
  r.SetProgress(false);
  while (r.Next()) {
    std::int32_t pair[2] = {0, 0};
    if (r.Id() == kChunkForm && r.FormType() == MakeFourCC("ivla")) {
      ChunkReader inner(s, r.Size(), r.Id(), r.FormType());
      inner.SetProgress(false);
      while (inner.Next()) {
        if (inner.Id() == MakeFourCC("lapa") && ReadWords(s, inner.Size(), pair, 2) == 2) {
          if (Element* target = Named(pair[0], pair[1]); target && constraint)
            autoLook->AutoLook_AddTarget(constraint, target);
        } else {
          Atlas::StreamSkip(s, std::int32_t(inner.Size()));
        }
      }
    } else if (r.Id() == MakeFourCC("laky")) {
      // The target, then values the constraint computes anew.
      const bool named = ReadWords(s, r.Size(), pair, 2) == 2;
      // A target that cannot be found is left out without an alert; the constraint keeps the
      // others.
      if (Element* target = named ? Named(pair[0], pair[1]) : nullptr; target && constraint)
        autoLook->AutoLook_AddTarget(constraint, target);
    } else {
      Atlas::StreamSkip(s, std::int32_t(r.Size()));
    }
  }
}

}  // namespace

// Goes through the whole element list, whereas WriteHierarchyList takes only the elements that
// Element_FirstFull and Element_NextFull give.
void WriteElementOrder(Strm_Stream& s) {
  FormScope form(s, MakeFourCC("ulst"));
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    WriteWords(s, MakeFourCC("type"), {std::int16_t(Atlas::ObjectNodeKind(e)), Element_IndexInKind(e)});
  form.Complete();
}

void ReadElementOrder(Strm_Stream& s, std::uint32_t bodySize) {
  std::vector<Element*> order;
  ChunkReader r(s, bodySize, kChunkForm, MakeFourCC("ulst"));
  r.SetProgress(false);
  while (r.Next()) {
    std::int32_t pair[2] = {0, 0};
    if (r.Id() == MakeFourCC("type") && ReadWords(s, r.Size(), pair, 2) == 2) {
      // A pair that names nothing is dropped and the rest keep their order. A 'type' chunk that is
      // too short needs no skip below, as ReadWords has already passed over it.
      if (Element* e = Named(pair[0], pair[1])) order.push_back(e);
    } else if (r.Id() != MakeFourCC("type")) {
      Atlas::StreamSkip(s, std::int32_t(r.Size()));
    }
  }
  // With no element found the scene keeps its present order.
  if (!order.empty()) ElementList_Reorder(order);
}

void WriteHierarchyRecord(Strm_Stream& s, Element* e) {
  FormScope form(s, MakeFourCC("oelm"));
  // Must come first: the reader ignores the parent, mode, flag and link chunks until 'type' has
  // told it the element.
  WriteWords(s, MakeFourCC("type"), {std::int32_t(Atlas::ObjectNodeKind(e)), Element_IndexInKind(e)});
  // An element without a parent gets no 'prnt' chunk, which lets the reader hang it under its
  // default parent.
  if (Element* parent = Element_GetParent(e))
    WriteWords(s, MakeFourCC("prnt"), {std::int32_t(Atlas::ObjectNodeKind(parent)), Element_IndexInKind(parent)});
  WriteWords(s, MakeFourCC("meth"), {e->linkMode});
  WriteWords(s, MakeFourCC("flag"), {std::int32_t(e->optionWord)});
  WriteWords(s, MakeFourCC("hsta"), {e->depth, e->childCount, e->descendantCount});
  // The link goes before the joint because the reader takes the joint type from the link's FORM
  // and needs it to read the constraint.
  LinkWriteLinkChunk(s, e->link);
  LinkWriteConstraintChunk(s, e->joint);
  {
    ChunkScope chunk(s, MakeFourCC("mdng"));
    // Only the first of the element's matrices is stored, and the reader sets only that one.
    TransferDoubleMatrix(s, &e->transform.m[0], 1);
    chunk.Complete();
  }
  form.Complete();
}

void WriteHierarchyList(Strm_Stream& s) {
  FormScope form(s, MakeFourCC("olst"));
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) {
    // Polled once for each element, so a long list can be cancelled between records.
    PollCancel();
    WriteHierarchyRecord(s, e);
  }
  form.Complete();
}

// Answers the element the record names, or null when the scene has no full element of that name.
// The link and joint start from their defaults, so a record without link chunks resets both on the
// element instead of keeping what it had.
Element* ReadHierarchyRecord(Strm_Stream& s, std::uint32_t bodySize, std::int32_t version) {
  Element* element = nullptr;
  HierarchyLink link;
  HierarchyLinkInit(&link);
  JointConstraint joint;
  JointConstraintInit(&joint, 0);
  ChunkReader r(s, bodySize, kChunkForm, MakeFourCC("oelm"));
  r.SetProgress(false);
  while (r.Next()) {
    const std::uint32_t size = r.Size();
    if (r.Id() == kChunkForm) {
      const FourCC type = r.FormType();
      if (element && type == MakeFourCC("hlnk")) {
        // The joint type found here is the one passed to the constraint reader when 'hcns'
        // follows; a link that gives none leaves the type as it was.
        if (std::optional<std::int16_t> linkType = LinkReadLinkChunk(s, size, &link)) joint.jointType = *linkType;
      } else if (element && type == MakeFourCC("hcns")) {
        LinkReadConstraintChunk(s, size, joint.jointType, &joint);
      } else if (element && type == MakeFourCC("loka")) {
        ReadAutoLook(s, size, element);
      } else if (type == MakeFourCC("atch")) {
        ReadLegacyAttachments(s, size, element);
      } else if (type == MakeFourCC("auro")) {
        ReadLegacyArcs(s, size, element);
      } else {
        Atlas::StreamSkip(s, std::int32_t(size));
      }
      continue;
    }
    std::int32_t words[3] = {0, 0, 0};
    switch (r.Id()) {
      case MakeFourCC("type"):
        if (ReadWords(s, size, words, 2) == 2) {
          element = Named(words[0], words[1]);
          // An element that is not full is treated like a missing one: the alert names the pair
          // read, and the chunks that need an element have no effect.
          if (element && !Element_IsFull(element)) element = nullptr;
          if (!element) CautionAlert(kAlertHierarchyElementMissing, words[0], words[1]);
        }
        break;
      case MakeFourCC("prnt"):
        if (ReadWords(s, size, words, 2) == 2 && element) {
          Element* parent = Named(words[0], words[1]);
          // A parent that would close a circle is ignored and the element keeps the one it has. An
          // index below 1 gives a null parent, which passes the test and leaves the element
          // without one.
          if (!ClosesCircle(element, parent)) Atlas::ObjectNodeSetParent(element, parent);
        }
        break;
      case MakeFourCC("meth"):
        if (ReadWords(s, size, words, 1) == 1 && element) element->linkMode = words[0];
        break;
      case MakeFourCC("hsta"):
        if (ReadWords(s, size, words, 3) == 3 && element) {
          // Taken as stored; nothing here checks them against the parents.
          element->depth = words[0];
          element->childCount = words[1];
          element->descendantCount = words[2];
        }
        break;
      case MakeFourCC("flag"):
        if (ReadWords(s, size, words, 1) == 1 && element) {
          const std::uint32_t stored = std::uint32_t(words[0]);
          const std::uint32_t taken = kRestoredOptionBits | (version <= 3010 ? kOldOptionBit : 0);
          // Bits outside `taken` stay the element's own. With 0x30 in the element and 0x4003
          // stored, version 3000 gives 0x4033, while version 3011 leaves bit 14 alone and gives
          // 0x33.
          std::uint32_t option = (element->optionWord & ~taken) | (stored & taken);
          // Set whatever the file stored, as ReadLegacyHierarchyList also does for its elements.
          if (version <= 100) option |= kChainJointBit;
          element->optionWord = option;
        }
        break;
      case MakeFourCC("mdng"):
        if (element) {
          Atlas::Matrix4 matrix;  // the identity where the chunk ends early
          FactFields f(s, std::int32_t(size), 0);
          f.BoundedDMatrix(&matrix);
          f.Finish();
          element->transform.m[0] = matrix;
        } else {
          Atlas::StreamSkip(s, std::int32_t(size));
        }
        break;
      case MakeFourCC("GLNK"):
        if (element) ReadLegacyLink(s, size, version, &link, &joint);
        else Atlas::StreamSkip(s, std::int32_t(size));
        break;
      default:
        Atlas::StreamSkip(s, std::int32_t(size));
        break;
    }
  }
  // Assigned only now, since the link, the constraint and the legacy record may each have filled
  // part of these two.
  if (element) {
    element->link = link;
    element->joint = joint;
  }
  return element;
}

void ReadHierarchyList(Strm_Stream& s, std::uint32_t bodySize, Element* defaultParent, std::int32_t version) {
  ChunkReader r(s, bodySize, kChunkForm, MakeFourCC("olst"));
  while (r.Next()) {
    if (r.Id() == kChunkForm && r.FormType() == MakeFourCC("oelm")) {
      Element* e = ReadHierarchyRecord(s, r.Size(), version);
      // Asked after the whole record has been read, so a parent from 'prnt', or one the element
      // already had, wins over the default.
      if (e && defaultParent && !Element_GetParent(e)) Atlas::ObjectNodeSetParent(e, defaultParent);
    } else {
      Atlas::StreamSkip(s, std::int32_t(r.Size()));
    }
  }
}

void ReadLegacyHierarchyList(Strm_Stream& s, std::uint32_t bodySize, Element* defaultParent, std::int32_t version) {
  // These carry the place in the preorder from one record to the next, so they live outside the
  // loop. Child counts of 2, 0, 0 stand for a parent followed by its two children.
  ElementStack parents, counts;
  ChunkReader r(s, bodySize, kChunkForm, MakeFourCC("hlst"));
  while (r.Next()) {
    if (r.Id() != kChunkForm || r.FormType() != MakeFourCC("helm")) {
      Atlas::StreamSkip(s, std::int32_t(r.Size()));
      continue;
    }
    // Set anew for each record, so that nothing of the element before carries over. The chunks of
    // a 'helm' may come in any order, because the element is looked up only after all of them have
    // been read.
    std::int32_t named[2] = {0, 0};
    std::int32_t childCount = 0;
    bool hasName = false;
    HierarchyLink link;
    HierarchyLinkInit(&link);
    JointConstraint joint;
    JointConstraintInit(&joint, 0);
    ChunkReader helm(s, r.Size(), r.Id(), r.FormType());
    helm.SetProgress(false);
    while (helm.Next()) {
      const std::uint32_t size = helm.Size();
      switch (helm.Id()) {
        case MakeFourCC("type"): hasName = ReadWords(s, size, named, 2) == 2; break;
        case MakeFourCC("chld"): ReadWords(s, size, &childCount, 1); break;
        case MakeFourCC("GLNK"): ReadLegacyLink(s, size, version, &link, &joint); break;
        default: Atlas::StreamSkip(s, std::int32_t(size)); break;
      }
    }
    Element* element = hasName ? Named(named[0], named[1]) : nullptr;
    if (element && !Element_IsFull(element)) element = nullptr;
    if (!element) {
      CautionAlert(kAlertLegacyHierarchyElementMissing, named[0], named[1]);
      continue;
    }
    // Bit 31 is set and bit 0 cleared, the rest is kept: an option word of 5 becomes 0x80000004.
    element->optionWord = (element->optionWord | kChainJointBit) & ~1u;
    element->link = link;
    element->joint = joint;
    // Sets the parent from the stacks and the child count. A false answer ends the whole list, and
    // the elements linked so far stay linked.
    if (!Hierarchy_LinkFromPreorder(element, childCount, parents, counts)) break;
    // An element named twice would become its own ancestor.
    if (ClosesCircle(element, Element_GetParent(element))) Atlas::ObjectNodeSetParent(element, nullptr);
    // Comes after the circle test, so an element that has just lost its parent there also goes
    // under the default one.
    if (defaultParent && !Element_GetParent(element)) Atlas::ObjectNodeSetParent(element, defaultParent);
  }
}
