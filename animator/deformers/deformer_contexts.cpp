// Deformer contexts, regions and deformer lists.
#include "animator/deformers/deformer_contexts.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/element_context_callback.h"
#include "animator/deformers/region_editing.h"
#include "base/math/matrix.h"
#include "base/string_lists.h"

// Builds, copies, edits and frees a context's linked regions and their linked deformer nodes, and
// keeps them in step with the element's channels. Structure lives in the lists; channel work goes
// out as requests, and kind-specific work goes as messages chosen by a node's kind. A region's
// channels must be created before those of its deformers, whose folders hang under the region's
// id. On loading, channel values flow back into the records, then into the matrices and lattices.
// This variable supplies the callback that new contexts start with.
ElementContextCallback gElementDeformerContextCallback = ElementDeformerContextCallback;

namespace {

namespace R = DeformRequest;
namespace M = DeformMessage;

constexpr std::int32_t kRegionNames = 8100;
// Degrees to radians as the region matrices have always taken them: pi/180
// rounded to single precision.
constexpr double kRegionRadians = 0.01745329238474369;

// A name cut to what the region record holds, never inside a character.
std::string RegionName(const std::string& name) {
  if (name.size() <= kRegionNameMax) return name;
  // name[n] is the first byte to be dropped. If it is a UTF-8 continuation byte the cut lies
  // inside a character, so n steps back to that character's lead byte and the whole character
  // goes.
  std::size_t n = kRegionNameMax;
  while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return name.substr(0, n);
}

// Links a node of a doubly linked list: the only one of an empty list;
// after `after`; without one at the end, or first.
template <class Node>
void Link(Node*& first, std::int32_t& count, Node* n, Node* after, bool atEndWhenNone) {
  // The node must arrive with null links: the empty-list case sets neither, and the front case
  // leaves `previous` alone. With `after` null, `atEndWhenNone` decides between walking to the
  // tail and becoming the new head.
  if (!first) {
    first = n;
  } else if (after || atEndWhenNone) {
    if (!after)
      for (after = first; after->next; after = after->next) {
      }
    n->previous = after;
    n->next = after->next;
    if (after->next) after->next->previous = n;
    after->next = n;
  } else {
    n->next = first;
    first->previous = n;
    first = n;
  }
  ++count;
}

void LinkRegion(DeformerContext* c, DeformRegion* r, DeformRegion* after, bool atEndWhenNone) {
  Link(c->firstRegion, c->regionCount, r, after, atEndWhenNone);
}

void LinkDeformer(DeformRegion* r, DeformerNode* n, DeformerNode* after, bool atEndWhenNone) {
  Link(r->firstDeformer, r->deformerCount, n, after, atEndWhenNone);
}

// Memory only: no channel is removed and no notice sent. Deleting a single region from a live
// element goes through DeformRegionDelete instead.
void FreeDeformers(DeformRegion* r) {
  for (DeformerNode* n = r->firstDeformer; n;) {
    DeformerNode* next = n->next;
    delete n;
    n = next;
  }
  r->firstDeformer = nullptr;
  r->deformerCount = 0;
}

// A message block with the deformer and region of a node.
template <class Block>
std::int32_t Send(DeformerContext* c, DeformerNode* n, DeformRegion* r, Atlas::FourCC message, Block& b) {
  // The node's kind picks the receiver; the caller has already filled the block.
  return DeformerSend(n->record.settings.kind, c, message, b);
}

// The preset is written before sending, so a kind that does not answer leaves a known value;
// callers pass 0 and read it as "no". The node and region may be null for questions about a kind
// alone.
std::int32_t Query(DeformerContext* c, std::int32_t kind, DeformerNode* n, DeformRegion* r, Atlas::FourCC query,
                   std::int32_t preset, void* data, std::int32_t* answer) {
  DeformerQueryBlock b;
  b.query = query;
  b.deformer = n ? &n->record : nullptr;
  b.region = r ? &r->record : nullptr;
  *answer = preset;
  b.answer = answer;
  b.data = data;
  return DeformerSend(kind, c, M::kQuery, b);
}

std::int32_t AddChannel(DeformerContext* c, Atlas::FourCC kind, const std::string& name, void* value,
                        std::int32_t parent, std::int32_t previous, std::int32_t* id) {
  DeformerRequest q;
  q.valueKind = kind;
  q.name = name;
  q.value = value;
  q.parent = parent;
  q.previous = previous;
  const std::int32_t result = DeformerSendRequest(c, R::kAddChannel, q);
  // The id is written only on success, so a failed request leaves the caller's slot as it was.
  if (result == 0) *id = q.result;
  return result;
}

// A region with its display lattice (all zero points), or null.
DeformRegion* NewRegionWithLattice() {
  // The region comes back unlinked and belongs to the caller until LinkRegion puts it into a
  // context.
  auto* r = new (std::nothrow) DeformRegion;
  if (!r) return nullptr;
  if (!DeformRegionAllocateLattice(r)) {
    delete r;
    return nullptr;
  }
  DeformRegionRebuildLattice(r);
  return r;
}

// The region folder's last channel of its own, or the folder itself.
std::int32_t LastRegionChannel(const DeformRegion& r) {
  // Searched from the back because slots are filled in order: with only the first three set, the
  // third is returned.
  for (int i = 5; i >= 0; --i)
    if (r.channels[i] != 0) return r.channels[i];
  return r.record.settings.id;
}

std::string RegionChannelName(std::int32_t item) {
  FWStr<255> text;
  GetIndStringToFWString(text, kRegionNames, item);
  return std::string(text.Data(), text.Length());
}

}  // namespace

DeformerContext* NewDeformerContext(Element* owner) {
  auto* c = new DeformerContext;
  c->owner = owner;
  // Copied at creation, so changing the global later does not affect contexts that already exist.
  c->callback = gElementDeformerContextCallback;
  return c;
}

// Frees regions and nodes but leaves the context itself usable and empty. No requests are sent, so
// the element's channels remain.
void DeformerListFree(DeformerContext* c) {
  if (!c) return;
  for (DeformRegion* r = c->firstRegion; r;) {
    DeformRegion* next = r->next;
    FreeDeformers(r);
    delete r;
    r = next;
  }
  c->firstRegion = nullptr;
  c->regionCount = 0;
}

// Accepts null, and answers null so that a caller can clear its pointer or leave a failed copy in
// one statement.
DeformerContext* DeformerContextDelete(DeformerContext* c) {
  DeformerListFree(c);
  delete c;
  return nullptr;
}

// A deep copy of regions and nodes for another owner. The channel ids are carried over unchanged
// and no channels are created, so they refer to whatever the new owner has under the same ids. Any
// failed allocation discards the partial copy and answers null.
DeformerContext* DeformerContextCopy(const DeformerContext* s, Element* owner) {
  if (!s) return nullptr;
  DeformerContext* c = new (std::nothrow) DeformerContext;
  if (!c) return nullptr;
  c->version = s->version;
  c->flags = s->flags;
  c->origin = s->origin;
  c->owner = owner;
  c->callback = s->callback;
  DeformRegion* last = nullptr;
  for (const DeformRegion* r = s->firstRegion; r; r = r->next) {
    const DeformRegionSettings& rs = r->record.settings;
    // Passing the region just copied as predecessor keeps the source order without walking the
    // list each time.
    DeformRegion* copy = DeformRegionInsertWithBox(c, last, r->record.name, rs.position, rs.rotation,
                                                   rs.box.minimum, rs.box.maximum);
    if (!copy) return DeformerContextDelete(c);
    copy->record.settings.id = rs.id;
    // The insertion only stores position and rotation, so both matrices are taken from the source
    // rather than derived again; they may include the source's origin.
    copy->record.settings.box.toObject = rs.box.toObject;
    copy->record.settings.box.fromObject = rs.box.fromObject;
    copy->record.settings.flags = rs.flags;
    std::copy(std::begin(r->channels), std::end(r->channels), copy->channels);
    last = copy;
    for (DeformerNode* n = r->firstDeformer; n; n = n->next) {
      const DeformerSettings& ds = n->record.settings;
      // Creation sizes the work block by kind and applies the defaults for a new node; the
      // source's settings must therefore be written afterwards.
      DeformerNode* node = DeformerNodeNew(c, copy, nullptr, ds.kind);
      if (!node) return DeformerContextDelete(c);
      DeformerSettings& d = node->record.settings;
      d.id = ds.id;
      d.nameId = ds.nameId;
      d.amount = ds.amount;
      d.axis = ds.axis;
      std::copy(std::begin(ds.deformed), std::end(ds.deformed), d.deformed);
      d.flags = ds.flags;
      std::copy(std::begin(n->record.channels), std::end(n->record.channels), node->record.channels);
      // Sent last, when the target has its work block, settings and channel ids, so the kind can
      // carry over its own data.
      DeformerDuplicate(c, copy, node, n);
    }
  }
  return c;
}

DeformerContext* DeformerContextReplaceWithCopy(const DeformerContext* source, DeformerContext* target,
                                                Element* owner) {
  if (!source || !target) return target;
  // The copy is complete before the target goes, so a failure leaves the target intact. On success
  // the old pointer is dead and the caller must keep the returned one.
  DeformerContext* copy = DeformerContextCopy(source, owner);
  if (!copy) return target;
  DeformerContextDelete(target);
  return copy;
}

void DeformerContextSetOrigin(DeformerContext* c, const DeformPoint& origin, bool force) {
  // The first origin sticks: later calls change nothing unless forced.
  if (!c || ((c->flags & kContextOriginSet) && !force)) return;
  c->origin = origin;
  c->flags |= kContextOriginSet;
}

DeformRegion* DeformRegionInsert(DeformerContext* c, DeformRegion* after) {
  if (!c) return nullptr;
  DeformRegion* r = NewRegionWithLattice();
  if (!r) return nullptr;
  // Empty until the caller fills it: the matrices too.
  for (Atlas::Matrix4* m : {&r->record.settings.box.toObject, &r->record.settings.box.fromObject})
    for (auto& row : m->m) std::fill(std::begin(row), std::end(row), 0.0);
  // Without a predecessor the region goes to the front, whereas DeformRegionInsertWithBox puts it
  // at the end.
  LinkRegion(c, r, after, false);
  return r;
}

DeformRegion* DeformRegionInsertWithBox(DeformerContext* c, DeformRegion* after, const std::string& name,
                                        const DeformPoint& position, const DeformPoint& rotation,
                                        const DeformPoint& minimum, const DeformPoint& maximum) {
  if (!c) return nullptr;
  DeformRegion* r = NewRegionWithLattice();
  if (!r) return nullptr;
  r->record.name = RegionName(name);
  r->record.settings.position = position;
  r->record.settings.rotation = rotation;
  r->record.settings.box.minimum = minimum;
  r->record.settings.box.maximum = maximum;
  // The lattice was first built from the new region's initial box, so it is built again now that
  // the real extents are in place.
  DeformRegionRebuildLattice(r);
  LinkRegion(c, r, after, true);
  return r;
}

DeformerNode* DeformRegionAddWithDeformer(DeformerContext* c, Atlas::FourCC typeCode, const std::string& name,
                                          const DeformPoint& minimum, const DeformPoint& maximum) {
  if (!c) return nullptr;
  // An unknown code is refused before anything is allocated or linked.
  const std::int32_t kind = DeformerKindOfCode(typeCode, 1);
  if (kind < 0) return nullptr;
  DeformRegion* r = DeformRegionInsertWithBox(c, nullptr, name, {0, 0, 0}, {0, 0, 0}, minimum, maximum);
  if (!r) return nullptr;
  // The imported region is never drawn: it goes without a lattice.
  r->baseLattice.reset();
  r->deformedLattice.reset();
  r->latticeEdges.reset();
  // Gives the region its id, which DeformerCreateChannels below uses as the parent of the
  // deformer's folder.
  DeformRegionCreateChannels(c, r);
  auto* n = new (std::nothrow) DeformerNode;
  if (!n) return nullptr;
  n->record.settings.kind = static_cast<std::int16_t>(kind);
  n->record.settings.axis = 1;
  n->record.settings.deformed[0] = 0;
  n->record.settings.deformed[1] = 1;
  n->record.settings.flags = 0;
  // DeformerInit answers 2 when the work block cannot be allocated. Other non-zero answers, such
  // as a kind that does not handle the message, do not stop the node.
  if (DeformerInit(c, n, r, true) == 2) {
    delete n;
    return nullptr;
  }
  LinkDeformer(r, n, nullptr, true);
  DeformerCreateChannels(c, r, n, nullptr);
  return n;
}

// Unlike DeformerListFree, this also takes the channels out of the element. The region pointer and
// all its nodes are dead afterwards.
void DeformRegionDelete(DeformerContext* c, DeformRegion* r) {
  if (!c || !r) return;
  // Recorded first, while the region's id and channels still exist.
  DeformerRecordRemoval(c, r->record.settings.id, 11);
  for (DeformerNode* n = r->firstDeformer; n;) {
    DeformerNode* next = n->next;
    // Needs the id stored in the node, so it must come before the delete.
    DeformerRemoveChannels(c, n);
    delete n;
    n = next;
  }
  r->firstDeformer = nullptr;
  if (r->previous) r->previous->next = r->next;
  if (r->next) r->next->previous = r->previous;
  if (c->firstRegion == r) c->firstRegion = r->next;
  // Reads the region's ids, hence after unlinking but before the delete.
  DeformRegionRemoveChannels(c, r);
  delete r;
  --c->regionCount;
}

void DeformRegionRename(DeformerContext* c, DeformRegion* r, const std::string& name, bool withUndo) {
  if (!c || !r) return;
  if (withUndo) {
    // The whole undo step is recorded and closed before the name changes, so it holds the old
    // name.
    DeformerNotifyChannelUpdate(c, R::kOpenUndo);
    DeformerNotifyChannelUpdate(c, R::kRecordUndo);
    DeformerNotifyChannelUpdate(c, R::kCloseUndo);
  }
  r->record.name = RegionName(name);
  DeformerRequest q;
  q.id = r->record.settings.id;
  // The name as cut for the record is sent, so that the folder and the record agree.
  q.name = r->record.name;
  DeformerSendRequest(c, R::kSetName, q);
}

// Turns position and rotation in degrees into the box's two matrices: rotation about x, then y,
// then z, then translation. Call it after changing either, because evaluation reads only the
// matrices.
void DeformRegionUpdateMatrices(DeformRegionRecord& region, const DeformPoint* origin) {
  DeformRegionSettings& s = region.settings;
  Atlas::Matrix4 m;
  Atlas::RotateFrameX(m, std::sin(s.rotation[0] * kRegionRadians), std::cos(s.rotation[0] * kRegionRadians));
  Atlas::RotateFrameY(m, std::sin(s.rotation[1] * kRegionRadians), std::cos(s.rotation[1] * kRegionRadians));
  Atlas::RotateFrameZ(m, std::sin(s.rotation[2] * kRegionRadians), std::cos(s.rotation[2] * kRegionRadians));
  // Translation sits in the fourth row. Position (2, 0, 0) with origin (1, 0, 0) adds 3 to its x;
  // a null origin adds nothing.
  for (int k = 0; k < 3; ++k) m.m[3][k] += s.position[k] + (origin ? (*origin)[k] : 0.0);
  s.box.toObject = m;
  s.box.fromObject = m;
  // The inverse takes object points into region space, where the box is aligned with the axes.
  s.box.fromObject.Invert();
}

bool DeformRegionIsOff(const DeformRegion* r) { return r && (r->record.settings.flags & kRegionOff); }

DeformerNode* DeformerNodeNew(DeformerContext* c, DeformRegion* r, DeformerNode* after, std::int32_t kind) {
  if (!c || !r) return nullptr;
  auto* n = new (std::nothrow) DeformerNode;
  if (!n) return nullptr;
  DeformerSettings& d = n->record.settings;
  // Kind and defaults go in before DeformerInit, which picks the receiver by kind and hands it the
  // whole record.
  d.amount = 0;
  d.kind = static_cast<std::int16_t>(kind);
  d.axis = 1;
  d.deformed[0] = 1;
  d.deformed[1] = d.deformed[2] = 0;
  d.flags = 0x800;
  if (DeformerInit(c, n, r, true) == 2) {
    delete n;
    return nullptr;
  }
  // Linked only once initialised, so a failed node never appears in the list.
  LinkDeformer(r, n, after, true);
  return n;
}

DeformerNode* DeformerNodeNewForLoad(DeformerContext* c, DeformRegion* r, DeformerNode* after) {
  if (!c || !r) return nullptr;
  auto* n = new (std::nothrow) DeformerNode;
  if (!n) return nullptr;
  n->record.settings.kind = 4;
  // Initialised as not new, which tells the kind that the node is being loaded.
  if (DeformerInit(c, n, r, false) == 2) {
    delete n;
    return nullptr;
  }
  // Without a predecessor the node goes to the front, so a loader that wants to keep order must
  // pass the last node.
  LinkDeformer(r, n, after, false);
  return n;
}

// Gives the node a work block of the size its kind asks for, then lets the kind initialise it. Any
// earlier block is freed first, so repeating the call discards the kind's working data. Answers 2
// without memory, otherwise the kind's own answer.
std::int32_t DeformerInit(DeformerContext* c, DeformerNode* n, DeformRegion* r, bool isNew) {
  DeformerFreeWork(n);
  std::int32_t size = 0;
  if (Query(nullptr, n->record.settings.kind, n, r, M::kWorkSize, 0, nullptr, &size) == 0 && size > 0) {
    // The trailing parentheses zero the block, so a kind starts from cleared bytes.
    n->record.work.reset(new (std::nothrow) std::uint8_t[std::size_t(size)]());
    if (!n->record.work) return 2;
    n->record.workSize = static_cast<std::uint32_t>(size);
  }
  DeformerInitBlock b;
  b.deformer = &n->record;
  b.region = r ? &r->record : nullptr;
  b.isNew = isNew ? 1 : 0;
  return Send(c, n, r, M::kInitialise, b);
}

void DeformerFreeWork(DeformerNode* n) {
  if (!n) return;
  n->record.work.reset();
  n->record.workSize = 0;
}

// Passes an edit to the deformer and, if it is accepted with 0, has the kind store its values to
// the channels. Without that second message the next DeformersLoadChannels could read the old
// values back.
std::int32_t DeformerSendChange(DeformerContext* c, DeformerNode* n, DeformRegion* r, Atlas::FourCC change,
                                std::uint8_t* changed) {
  DeformerChangeBlock b;
  b.change = change;
  b.deformer = &n->record;
  b.region = r ? &r->record : nullptr;
  const std::int32_t result = Send(c, n, r, M::kChange, b);
  if (result == 0) {
    DeformerChannelsBlock s;
    s.deformer = &n->record;
    s.region = b.region;
    Send(c, n, r, M::kStoreChannels, s);
  }
  // Set whatever the answer was, so it tells the caller that a change was sent, not that it was
  // accepted.
  if (changed) *changed = 1;
  return result;
}

// The target's kind receives the message, so both nodes must be of the same kind;
// DeformerContextCopy ensures this by creating the target with the source's kind.
std::int32_t DeformerDuplicate(DeformerContext* c, DeformRegion* r, DeformerNode* target, DeformerNode* source) {
  DeformerDuplicateBlock b;
  b.target = &target->record;
  b.region = r ? &r->record : nullptr;
  b.source = &source->record;
  return Send(c, target, r, M::kDuplicate, b);
}

bool DeformerHasDialog(DeformerContext* c, DeformerNode* n) {
  std::int32_t answer = 0;
  Query(c, n->record.settings.kind, n, nullptr, M::kHasOptions, 0, nullptr, &answer);
  return answer != 0;
}

bool DeformerAmountRange(DeformerContext* c, DeformerNode* n, double* minimum, double* maximum) {
  // Practically unlimited, for a kind that answers but fills only one end. The caller's values are
  // written only when the kind answers.
  double range[2] = {-1e100, 1e100};
  std::int32_t answer = 0;
  Query(c, n->record.settings.kind, n, nullptr, M::kAmountRange, 0, range, &answer);
  if (!answer) return false;
  *minimum = range[0];
  *maximum = range[1];
  return true;
}

bool DeformerKindDisplayName(DeformerContext* c, std::int32_t kind, FWString& text) {
  // A Pascal string: the first byte is the length, the text follows. A name of 5 characters has 5
  // in name[0] and its text in name[1] to name[5]; the longest, 255, just fits.
  PStr name[256] = {};
  std::int32_t answer = 0;
  Query(c, kind, nullptr, nullptr, M::kDisplayName, 0, name, &answer);
  if (!answer) {
    GetIndStringToFWString(text, kRegionNames, 4);
    return false;
  }
  text.Set(reinterpret_cast<const char*>(name + 1), name[0]);
  return true;
}

// Pulls the current channel values into the records: region values, matrices, then each deformer's
// amount and own values. Does nothing without a callback or regions.
std::int32_t DeformersLoadChannels(DeformerContext* c) {
  if (!c || !c->callback || !c->firstRegion) return 0;
  bool rebuilt = false;
  for (DeformRegion* r = c->firstRegion; r; r = r->next) {
    DeformRegionSettings& s = r->record.settings;
    // The box counts too: a lattice must follow an animated box.
    const DeformPoint before[4] = {s.position, s.rotation, s.box.minimum, s.box.maximum};
    auto read = [&](std::int32_t id, Atlas::FourCC kind, void* value) {
      DeformerRequest q;
      q.id = id;
      q.valueKind = kind;
      q.value = value;
      DeformerSendRequest(c, R::kGetChannel, q);
    };
    // The slots follow the order in which DeformRegionCreateChannels fills them: position, three
    // rotations, box minimum, box maximum.
    read(r->channels[0], R::kCoord, s.position.data());
    for (int k = 0; k < 3; ++k) read(r->channels[1 + k], R::kReal, &s.rotation[k]);
    read(r->channels[4], R::kCoord, s.box.minimum.data());
    read(r->channels[5], R::kCoord, s.box.maximum.data());
    // Done before the deformers load, since each receives this region's record and should find
    // matrices that match the new values.
    DeformRegionUpdateMatrices(r->record, &c->origin);
    const DeformPoint after[4] = {s.position, s.rotation, s.box.minimum, s.box.maximum};
    for (DeformerNode* n = r->firstDeformer; n; n = n->next) {
      read(n->record.channels[0], R::kReal, &n->record.settings.amount);
      DeformerChannelsBlock b;
      b.deformer = &n->record;
      b.region = &r->record;
      Send(c, n, r, M::kLoadChannels, b);
    }
    // An exact comparison: the smallest change to position, rotation or box rebuilds this region's
    // lattice.
    if (!std::equal(std::begin(before), std::end(before), std::begin(after))) {
      DeformRegionRebuildLattice(r);
      rebuilt = true;
    }
  }
  // Every lattice shows every region's deformation: a refresh costs each
  // lattice point a step of every deformer, so it runs only when something
  // read changed, not on each of the several loads of one evaluation.
  if (rebuilt) DeformRegionsRefreshAll(c);
  else DeformRegionsRefreshIfChanged(c);
  return 0;
}

// With a null element the kinds still get the first message, but nothing is applied.
void DeformersGetBones(DeformerContext* c, Element* element) {
  if (!c) return;
  for (DeformRegion* r = c->firstRegion; r; r = r->next)
    for (DeformerNode* n = r->firstDeformer; n; n = n->next) {
      DeformerBonesBlock b;
      b.deformer = &n->record;
      b.element = element;
      Send(c, n, r, M::kGetBones, b);
      if (element) Send(c, n, r, M::kApplyBones, b);
    }
}

// Joins the regions' boxes: x from -1 to 1 and from 0 to 3 gives -1 to 3. The boxes are taken as
// stored, without position or rotation. With no regions the caller's values stay untouched.
void DeformerContextExtent(DeformerContext* c, DeformPoint& minimum, DeformPoint& maximum) {
  if (!c) return;
  bool first = true;
  for (DeformRegion* r = c->firstRegion; r; r = r->next) {
    const DeformRegionBox& box = r->record.settings.box;
    for (int k = 0; k < 3; ++k) {
      minimum[k] = first ? box.minimum[k] : std::min(minimum[k], box.minimum[k]);
      maximum[k] = first ? box.maximum[k] : std::max(maximum[k], box.maximum[k]);
    }
    first = false;
    for (DeformerNode* n = r->firstDeformer; n; n = n->next) {
      // Each deformer is handed the extent gathered so far and may replace it; only an answer of
      // exactly 1 is taken over.
      DeformPoint corners[2] = {minimum, maximum};
      std::int32_t answer = 0;
      Query(c, n->record.settings.kind, n, r, M::kExtent, 0, corners, &answer);
      if (answer == 1) minimum = corners[0], maximum = corners[1];
    }
  }
}

// Asks the element side again for each region's and deformer's name. For deformers the name index
// is kept only when the request succeeds, so a failure leaves the old one.
void DeformerContextRefreshNames(DeformerContext* c) {
  if (!c) return;
  for (DeformRegion* r = c->firstRegion; r; r = r->next) {
    DeformerRequest q;
    q.id = r->record.settings.id;
    q.name = r->record.name;
    q.nameIndex = -1;
    DeformerSendRequest(c, R::kGetName, q);
    for (DeformerNode* n = r->firstDeformer; n; n = n->next) {
      FWStr<255> name;
      DeformerKindName(n->record.settings.kind, name);
      DeformerRequest d;
      d.id = n->record.settings.id;
      d.name.assign(name.Data(), name.Length());
      d.nameIndex = 0;
      if (DeformerSendRequest(c, R::kGetName, d) == 0) n->record.settings.nameId = d.nameIndex;
    }
  }
}

namespace {

// The n-th id of a list filled from the front without gaps.
std::int32_t ChannelAt(const std::int32_t* ids, std::int32_t count, std::int32_t n) {
  // Counts from 1; anything lower answers 0. With ids 7, 8, 9 and then zeros, n = 3 stops at the
  // second id and returns the slot after it, 9; n = 4 returns 0.
  if (n < 1) return 0;
  if (n == 1) return ids[0];
  std::int32_t passed = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    // The bound matters when every slot is full: asking for one past the last id answers 0 instead
    // of reading beyond the array.
    if (ids[i] != 0 && ++passed == n - 1) return i + 1 < count ? ids[i + 1] : 0;
  }
  return 0;
}

std::int32_t ChannelCount(const std::int32_t* ids, std::int32_t count) {
  return static_cast<std::int32_t>(std::count_if(ids, ids + count, [](std::int32_t id) { return id != 0; }));
}

}  // namespace

std::int32_t DeformRegionChannelCount(const DeformRegion& r) { return ChannelCount(r.channels, 6); }
std::int32_t DeformRegionChannelAt(const DeformRegion& r, std::int32_t n) { return ChannelAt(r.channels, 6, n); }
std::int32_t DeformerChannelCount(const DeformerRecord& d) { return ChannelCount(d.channels, 8); }
std::int32_t DeformerChannelAt(const DeformerRecord& d, std::int32_t n) { return ChannelAt(d.channels, 8, n); }

// Creates the region's folder and its six channels in the element. Stops at the first failure and
// answers its code; ids already stored remain.
std::int32_t DeformRegionCreateChannels(DeformerContext* c, DeformRegion* r) {
  DeformerRequest folder;
  folder.name = r->record.name;
  // Places the folder behind the previous region's, so the region must already be linked; 0 stands
  // for no predecessor.
  folder.previous = r->previous ? r->previous->record.settings.id : 0;
  if (std::int32_t result = DeformerSendRequest(c, R::kAddRegionFolder, folder)) return result;
  if (!c || !c->callback) return 0;
  DeformRegionSettings& s = r->record.settings;
  // Stored before the channels are added, because it is their parent.
  s.id = folder.result;
  const struct {
    Atlas::FourCC kind;
    std::int32_t nameItem;
    void* value;
  } channels[6] = {{R::kCoord, 17, s.position.data()},   {R::kReal, 24, &s.rotation[0]},
                   {R::kReal, 25, &s.rotation[1]},       {R::kReal, 26, &s.rotation[2]},
                   {R::kCoord, 19, s.box.minimum.data()}, {R::kCoord, 20, s.box.maximum.data()}};
  // Each channel names the one before it as predecessor, starting from the folder, so they appear
  // in table order.
  std::int32_t previous = s.id;
  for (int i = 0; i < 6; ++i) {
    const auto& ch = channels[i];
    if (std::int32_t result = AddChannel(c, ch.kind, RegionChannelName(ch.nameItem), ch.value, s.id, previous,
                                         &r->channels[i]))
      return result;
    previous = r->channels[i];
  }
  DeformerNotifyChannelUpdate(c, R::kStructure);
  return 0;
}

// Channels go first and their folder last. Empty slots are skipped, and a failed removal returns
// before the folder is touched.
std::int32_t DeformRegionRemoveChannels(DeformerContext* c, DeformRegion* r) {
  for (std::int32_t id : r->channels) {
    if (!id) continue;
    DeformerRequest q;
    q.id = id;
    if (std::int32_t result = DeformerSendRequest(c, R::kRemoveChannel, q)) return result;
  }
  DeformerRequest folder;
  folder.id = r->record.settings.id;
  DeformerSendRequest(c, R::kRemoveRegionFolder, folder);
  DeformerNotifyChannelUpdate(c, R::kStructure);
  return 0;
}

// Creates the deformer's folder under its region, then the amount channel, then whatever channels
// the kind adds. The region needs its id by then, and the node must be linked so that its
// predecessor is known.
std::int32_t DeformerCreateChannels(DeformerContext* c, DeformRegion* r, DeformerNode* n, const char* name) {
  if (!c || !c->callback) return 0;
  DeformerSettings& d = n->record.settings;
  FWStr<255> kindName;
  DeformerKindName(d.kind, kindName);
  DeformerRequest folder;
  folder.name.assign(kindName.Data(), kindName.Length());
  folder.id = r->record.settings.id;
  // The first instance's folder goes before its siblings', after the
  // region's own channels: with no predecessor it would land last.
  folder.previous = n->previous ? n->previous->record.settings.id : LastRegionChannel(*r);
  if (std::int32_t result = DeformerSendRequest(c, R::kAddDeformerFolder, folder)) return result;
  d.id = folder.result;
  d.nameId = folder.nameIndex;
  if (std::int32_t result = AddChannel(c, R::kReal, name ? name : "", &d.amount, d.id, d.id, &n->record.channels[0]))
    return result;
  DeformerAddChannelsBlock b;
  b.deformer = &n->record;
  // Handed over so the kind can place its own channels relative to the amount.
  b.amountChannel = n->record.channels[0];
  const std::int32_t own = Send(c, n, r, M::kAddChannels, b);
  // Kinds without channels of their own do not answer 'DACH'.
  if (own != 0 && own != kDeformerUnknownMessage && own != kDeformerRefused) return own;
  DeformerNotifyChannelUpdate(c, R::kStructure);
  return 0;
}

// A single request takes the folder out. The work block is freed even when that fails, so the node
// should be deleted or initialised again afterwards; the node itself stays with the caller.
std::int32_t DeformerRemoveChannels(DeformerContext* c, DeformerNode* n) {
  DeformerRequest q;
  q.id = n->record.settings.id;
  const std::int32_t result = DeformerSendRequest(c, R::kRemoveDeformerFolder, q);
  DeformerFreeWork(n);
  if (result == 0) DeformerNotifyChannelUpdate(c, R::kStructure);
  return result;
}

// Writes one region value to its channel. `which` runs from 1 to 6 in slot order: 3 sends
// rotation[1] as a real to channels[2]. Anything else sends nothing and answers 0.
std::int32_t DeformRegionStoreChannel(DeformerContext* c, DeformRegion* r, std::int32_t which, bool tracking) {
  if (which < 1 || which > 6) return 0;
  DeformRegionSettings& s = r->record.settings;
  void* values[6] = {s.position.data(), &s.rotation[0], &s.rotation[1], &s.rotation[2], s.box.minimum.data(),
                     s.box.maximum.data()};
  DeformerRequest q;
  q.id = r->channels[which - 1];
  q.valueKind = which >= 2 && which <= 4 ? R::kReal : R::kCoord;
  q.value = values[which - 1];
  // Tracking picks a separate request for values sent while a drag is still going on.
  return DeformerSendRequest(c, tracking ? R::kTrackChannel : R::kSetChannel, q);
}

// Sends the name to the channel side only, uncut; the region's record keeps its own, unlike in
// DeformRegionRename.
void DeformRegionSetName(DeformerContext* c, DeformRegion* r, const std::string& name) {
  DeformerRequest q;
  q.id = r->record.settings.id;
  q.name = name;
  DeformerSendRequest(c, R::kSetName, q);
}

std::int32_t DeformerStoreAmount(DeformerContext* c, DeformerNode* n, std::int32_t which, bool tracking) {
  DeformerRequest q;
  if (which == 1) {
    q.id = n->record.channels[0];
    q.valueKind = R::kReal;
    // The request points at the amount in the record, so the new value must be stored there before
    // the call.
    q.value = &n->record.settings.amount;
  }
  return DeformerSendRequest(c, tracking ? R::kTrackChannel : R::kSetChannel, q);
}
