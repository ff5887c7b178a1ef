// Deformer clipboard payloads as another instance of the program, a cut
// transfer or a hostile one may hand them: every cut length, sizes and ids
// overwritten, pastes before existing items and into a full deformation
// folder.  A paste takes whole items or changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_list_services.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/dialog/deform_clipboard.h"
#include "animator/deformers/region_editing.h"
#include "animator/files/channel_folder_forms.h"
#include "animator/files/deformer_element_chunks.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/scene/deformer_context_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/undo_ring.h"
#include "framework/application.h"
#include "framework/headless/headless_window_system.h"
#include "framework/program_clipboard.h"
#include "framework/window_system.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What a paste may change of an element: its regions, their deformers and
// the element's channels.
struct Shape {
  std::vector<std::string> regions;
  std::vector<std::int32_t> deformers;
  std::vector<std::int32_t> channels;
  bool operator==(const Shape&) const = default;
};

class DeformClipboardDamageTest : public element_records_test::ElementRecordTest {
 protected:
  void SetUp() override {
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(800, 600)));
    ElementRecordTest::SetUp();
    Deformers_Install();
    RegisterBuiltInDeformers();
    DeformerElementChunks_Register();
    app_ = new FWApp;
    ClearClipboard();
    source_ = Group();
    target_ = Group();
  }
  void TearDown() override {
    ClearClipboard();
    ElementRecordTest::TearDown();
    DeformerContexts::Install(nullptr);
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    FWSetWindowSystem(nullptr);
  }
  Element* Group() {
    Element* g = Add(kKindGroup);
    Element_SetDeformerData(g, NewDeformerContext(g));
    return g;
  }
  static DeformerContext* C(Element* e) { return Element_GetDeformerData(e); }
  static DeformRegion* AddRegion(Element* e, const std::string& name) {
    DeformRegion* last = C(e)->firstRegion;
    while (last && last->next) last = last->next;
    return DeformRegionCreate(C(e), last, name, {0, 0, 0}, {0, 0, 0}, {-1, -1, -1}, {1, 1, 1}, false);
  }
  static std::vector<DeformRegion*> Regions(Element* e) {
    std::vector<DeformRegion*> out;
    for (DeformRegion* r = C(e)->firstRegion; r; r = r->next) out.push_back(r);
    return out;
  }
  static Shape ShapeOf(Element* e) {
    Shape s;
    for (DeformRegion* r : Regions(e)) {
      s.regions.push_back(r->record.name);
      s.deformers.push_back(r->deformerCount);
    }
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) s.channels.push_back(c->id);
    return s;
  }
  // The source's two regions: a Bend, a Bezier II and a Twist, then a Bend.
  Bytes RegionPayload() {
    DeformRegion* first = AddRegion(source_, "R1");
    EXPECT_NE(DeformerNodeAdd(C(source_), first, first->firstDeformer, 10, false), nullptr);
    EXPECT_NE(DeformerNodeAdd(C(source_), first, nullptr, 2, false), nullptr);
    AddRegion(source_, "R2");
    EXPECT_TRUE(DeformClipboardCopyRegions(source_, Regions(source_)));
    const ClipboardSnapshot data = ClipboardData(kDeformRegionsClipType);
    return Bytes(data.bytes.get(), data.bytes.get() + data.length);
  }
  // The source's first region's Bezier II and Twist, after RegionPayload.
  Bytes DeformerPayload() {
    DeformRegion* r = Regions(source_)[0];
    EXPECT_TRUE(DeformClipboardCopyInstances(source_, {r->firstDeformer->next, r->firstDeformer->next->next}));
    const ClipboardSnapshot data = ClipboardData(kDeformersClipType);
    return Bytes(data.bytes.get(), data.bytes.get() + data.length);
  }
  // Regions after the target's last, deformers after its first region's last.
  bool PasteAtEnd(Atlas::FourCC type, const Bytes& payload) {
    if (type == kDeformRegionsClipType) return Paste(payload, Last(target_));
    DeformRegion* r = Regions(target_)[0];
    DeformerNode* last = r->firstDeformer;
    while (last && last->next) last = last->next;
    return DeformClipboardPasteInstances(C(target_), r, last, payload.data(), std::uint32_t(payload.size()));
  }
  // Bytes that may be damaged pasted at the end: refused with the target as
  // it was, or taken sound and undone back to it; `taken` says which.
  void PasteAndUndo(Atlas::FourCC type, const Bytes& payload, const Shape& before, bool* taken = nullptr) {
    const bool ok = PasteAtEnd(type, payload);
    if (taken) *taken = ok;
    if (ok) {
      ASSERT_NO_FATAL_FAILURE(ExpectSound(target_));
      if (!(ShapeOf(target_) == before)) {
        Undo_PerformStep();
        Drain();
      }
    }
    ASSERT_EQ(ShapeOf(target_), before);
  }
  bool Paste(const Bytes& payload, DeformRegion* after) {
    return DeformClipboardPasteRegions(C(target_), payload.data(), std::uint32_t(payload.size()), after, {});
  }
  static DeformRegion* Last(Element* e) { return Regions(e).empty() ? nullptr : Regions(e).back(); }
  // No two channels share an id, and every id a region or deformer names
  // is a channel of its own folder.
  static void ExpectSound(Element* e) {
    std::vector<std::int32_t> ids = ShapeOf(e).channels;
    std::sort(ids.begin(), ids.end());
    ASSERT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "an id taken twice";
    // The deformation folder's channels each own a multiple of 10.
    std::vector<std::int32_t> decades;
    for (std::int32_t id : ids)
      if (id > kDeformationFolderId) decades.push_back(id / 10);
    ASSERT_EQ(std::adjacent_find(decades.begin(), decades.end()), decades.end()) << "a multiple of 10 taken twice";
    const auto in = [e](std::int32_t id, std::int32_t folder) {
      Channel* c = Channel_FindById(Element_GetChannels(e), id);
      ASSERT_NE(c, nullptr) << id;
      ASSERT_NE(c->parent, nullptr) << id;
      EXPECT_EQ(c->parent->id, folder) << id;
    };
    for (DeformRegion* r : Regions(e)) {
      for (std::int32_t id : r->channels)
        if (id) in(id, r->record.settings.id);
      for (DeformerNode* n = r->firstDeformer; n; n = n->next) {
        if (n->record.settings.id) in(n->record.settings.id, r->record.settings.id);
        for (std::int32_t id : n->record.channels)
          if (id) in(id, n->record.settings.id);
      }
    }
  }

  FWApp* app_ = nullptr;
  Element* source_ = nullptr;
  Element* target_ = nullptr;
};

// The offsets of each chunk header's size field in a payload, walked as the
// reader walks it: every FORM's contents are chunks too.
void SizeFields(const Bytes& b, std::size_t from, std::size_t to, std::vector<std::size_t>& out) {
  while (from + 8 <= to) {
    const std::uint32_t size = std::uint32_t(b[from + 4]) << 24 | std::uint32_t(b[from + 5]) << 16 |
                               std::uint32_t(b[from + 6]) << 8 | b[from + 7];
    out.push_back(from + 4);
    const std::size_t end = from + 8 + size;
    if (end > to) return;
    if (std::memcmp(&b[from], "FORM", 4) == 0 && size >= 4) {
      const char* type = reinterpret_cast<const char*>(&b[from + 8]);
      // An 'Ich2' holds a channel, not chunks.
      if (std::strncmp(type, "Ich2", 4) != 0) SizeFields(b, from + 12, end, out);
    }
    from = end;
  }
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = std::uint8_t(v >> (24 - 8 * k));
}

// A payload cut anywhere pastes its whole items before the cut, or nothing
// when the cut falls inside an item; each whole paste is undone whole.
TEST_F(DeformClipboardDamageTest, EveryCutLengthPastesWholeItemsOrNothing) {
  const Bytes regions = RegionPayload(), deformers = DeformerPayload();
  AddRegion(target_, "T1");
  const Shape before = ShapeOf(target_);
  for (const auto& [type, payload] : {std::pair{kDeformRegionsClipType, &regions}, {kDeformersClipType, &deformers}}) {
    std::vector<std::size_t> whole;
    for (std::size_t length = 0; length <= payload->size(); ++length) {
      SCOPED_TRACE(testing::Message() << Atlas::FourCCText(type) << " " << length);
      bool taken = false;
      ASSERT_NO_FATAL_FAILURE(PasteAndUndo(type, Bytes(payload->begin(), payload->begin() + std::ptrdiff_t(length)),
                                           before, &taken));
      if (taken) whole.push_back(length);
    }
    // Nothing, the first item with its folder, both.
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[0], 0u);
    EXPECT_EQ(whole[2], payload->size());
  }
}

// Every chunk size made 0, too large for its container or near 2^32: the
// paste is refused whole or takes only sound items.
TEST_F(DeformClipboardDamageTest, ChunkSizesPastTheBytesAreRefused) {
  const Bytes regions = RegionPayload(), deformers = DeformerPayload();
  AddRegion(target_, "T1");
  const Shape before = ShapeOf(target_);
  for (const auto& [type, payload] : {std::pair{kDeformRegionsClipType, &regions}, {kDeformersClipType, &deformers}}) {
    std::vector<std::size_t> fields;
    SizeFields(*payload, 0, payload->size(), fields);
    ASSERT_GT(fields.size(), 30u);
    for (std::size_t at : fields)
      for (std::uint32_t size : {0u, 3u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF8u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(testing::Message() << Atlas::FourCCText(type) << " " << at << " " << size);
        Bytes damaged = *payload;
        Put32(damaged, at, size);
        ASSERT_NO_FATAL_FAILURE(PasteAndUndo(type, damaged, before));
      }
  }
}

// An id field: the records' are big-endian, a channel's in native order.
struct IdField {
  std::size_t at;
  bool native;
  std::int32_t Get(const Bytes& b) const {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | b[at + std::size_t(native ? 3 - k : k)];
    return std::int32_t(v);
  }
  void Put(Bytes& b, std::uint32_t v) const {
    for (int k = 0; k < 4; ++k) b[at + std::size_t(native ? 3 - k : k)] = std::uint8_t(v >> (24 - 8 * k));
  }
};

// The id fields: each record's 'refc' and 'chnl' ids, and each channel's
// own id and its parent's.
std::vector<IdField> IdFields(const Bytes& b) {
  std::vector<std::size_t> sizes;
  std::vector<IdField> out;
  SizeFields(b, 0, b.size(), sizes);
  for (std::size_t at : sizes) {
    const std::size_t header = at - 4;
    const std::uint32_t size = std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
                               std::uint32_t(b[at + 2]) << 8 | b[at + 3];
    if (std::memcmp(&b[header], "refc", 4) == 0) out.push_back({header + 8, false});
    if (std::memcmp(&b[header], "chnl", 4) == 0)
      for (std::size_t k = 4; k + 4 <= size; k += 4) out.push_back({header + 8 + k, false});
    // An 'Ich2' body: id, an 8-byte tag, four shorts, flags, parent id.
    if (std::memcmp(&b[header], "FORM", 4) == 0 && std::memcmp(&b[header + 8], "Ich2", 4) == 0) {
      out.push_back({header + 12, true});
      out.push_back({header + 12 + 24, true});
    }
  }
  return out;
}

// An id field made a value near 2^31, -1, 0, or one of the target's own
// ids: a paste either fails and changes nothing or leaves every channel id
// distinct and each record naming channels of its own folder only.
TEST_F(DeformClipboardDamageTest, IdsNearTheLimitsOrOfTheTargetNeverShareAChannel) {
  const Bytes payload = RegionPayload();
  AddRegion(target_, "T1");
  const std::vector<IdField> fields = IdFields(payload);
  ASSERT_GT(fields.size(), 60u);
  // An id of another record in the copy, and one that only the target uses.
  const std::uint32_t copied = std::uint32_t(Regions(source_)[1]->channels[0]);
  std::uint32_t targets = 0;
  for (int i = 2; i < 10 && !targets; ++i)
    for (std::int32_t id : AddRegion(target_, "T" + std::to_string(i))->channels)
      if (id && std::none_of(fields.begin(), fields.end(), [&](const IdField& f) { return f.Get(payload) == id; }))
        targets = std::uint32_t(id);
  ASSERT_NE(targets, 0u);
  const Shape before = ShapeOf(target_);
  const Bytes deformers = DeformerPayload();
  for (const auto& [type, bytes] : {std::pair{kDeformRegionsClipType, &payload}, {kDeformersClipType, &deformers}}) {
    std::size_t pasted = 0;
    for (const IdField& field : IdFields(*bytes))
      for (std::uint32_t word : {0x80000000u, 0x80000001u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0u, copied, targets}) {
        SCOPED_TRACE(testing::Message() << Atlas::FourCCText(type) << " " << field.at << " " << std::int32_t(word));
        Bytes damaged = *bytes;
        field.Put(damaged, word);
        bool taken = false;
        ASSERT_NO_FATAL_FAILURE(PasteAndUndo(type, damaged, before, &taken));
        pasted += taken ? 1 : 0;
      }
    EXPECT_GT(pasted, 0u) << "damaged values alone still paste";
  }

  // A channel and the fields naming it given the lowest id, whose size
  // does not fit.
  std::size_t renamed = 0;
  for (const IdField& channel : fields) {
    if (!channel.native) continue;
    const std::int32_t old = channel.Get(payload);
    Bytes damaged = payload;
    for (const IdField& field : fields)
      if (field.Get(payload) == old) field.Put(damaged, 0x80000000u);
    ++renamed;
    SCOPED_TRACE(old);
    ASSERT_NO_FATAL_FAILURE(PasteAndUndo(kDeformRegionsClipType, damaged, before));
  }
  EXPECT_GT(renamed, 20u);

  // The target's own channel with that id (a damaged project): the fresh
  // ids still pass over it.
  Channel* own = Channel_FindById(Element_GetChannels(target_), Regions(target_)[0]->channels[1]);
  ASSERT_NE(own, nullptr);
  own->id = std::numeric_limits<std::int32_t>::min();
  Regions(target_)[0]->channels[1] = own->id;
  ASSERT_TRUE(Paste(payload, Last(target_)));
  ExpectSound(target_);
}

// Pasted first or between two regions, a paste that fails on its second
// item takes back its first and leaves the regions after it; deformers
// alike.
TEST_F(DeformClipboardDamageTest, AFailedPasteBeforeExistingItemsKeepsThem) {
  const Bytes regions = RegionPayload();
  AddRegion(target_, "T1");
  AddRegion(target_, "T2");
  DeformRegion* t1 = Regions(target_)[0];
  ASSERT_NE(DeformerNodeAdd(C(target_), t1, nullptr, 2, false), nullptr);
  const Bytes cut(regions.begin(), regions.end() - 10);
  ASSERT_TRUE(DeformClipboardCopyInstances(source_, {Regions(source_)[0]->firstDeformer, Regions(source_)[0]->firstDeformer->next}));
  const ClipboardSnapshot data = ClipboardData(kDeformersClipType);
  const Bytes deformers(data.bytes.get(), data.bytes.get() + data.length - 10);
  const Shape before = ShapeOf(target_);
  for (DeformRegion* after : {static_cast<DeformRegion*>(nullptr), t1}) {
    EXPECT_FALSE(Paste(cut, after));
    EXPECT_EQ(ShapeOf(target_), before);
  }
  for (DeformerNode* after : {static_cast<DeformerNode*>(nullptr), t1->firstDeformer}) {
    EXPECT_FALSE(DeformClipboardPasteInstances(C(target_), t1, after, deformers.data(), std::uint32_t(deformers.size())));
    EXPECT_EQ(ShapeOf(target_), before);
  }
}

// Into an element whose deformation folder has no free ids left below the
// limit: the paste is refused whole; into one with no regions it pastes.
TEST_F(DeformClipboardDamageTest, APasteWhoseIdsRunOutChangesNothing) {
  const Bytes payload = RegionPayload();
  ASSERT_TRUE(Paste(payload, nullptr));
  ExpectSound(target_);
  EXPECT_EQ(C(target_)->regionCount, 2);
  Undo_PerformStep();
  Drain();
  EXPECT_EQ(C(target_)->regionCount, 0);

  // Regions made until no id is left below the limit: the last goes
  // without channels.
  std::int32_t made = 0;
  for (DeformRegion* r = nullptr; made < 1000 && (!r || r->record.settings.id != 0); ++made)
    ASSERT_NE(r = AddRegion(target_, "R"), nullptr);
  ASSERT_GT(made, 100);
  const Shape before = ShapeOf(target_);
  EXPECT_FALSE(Paste(payload, Last(target_)));
  EXPECT_EQ(ShapeOf(target_), before);
  ExpectSound(target_);
}

// Regions and deformers pasted back into the element they came from, after
// its first item or first of all: one Undo each gives the element back.
TEST_F(DeformClipboardDamageTest, APasteIntoItsOwnElementIsUndoneWhole) {
  const Bytes regions = RegionPayload();
  DeformRegion* r1 = Regions(source_)[0];
  ASSERT_TRUE(DeformClipboardCopyInstances(source_, {r1->firstDeformer->next, r1->firstDeformer->next->next}));
  const ClipboardSnapshot data = ClipboardData(kDeformersClipType);
  const Bytes deformers(data.bytes.get(), data.bytes.get() + data.length);
  const Shape before = ShapeOf(source_);
  for (bool first : {false, true}) {
    SCOPED_TRACE(first);
    ASSERT_TRUE(DeformClipboardPasteRegions(C(source_), regions.data(), std::uint32_t(regions.size()),
                                            first ? nullptr : Regions(source_)[0], {}));
    EXPECT_EQ(C(source_)->regionCount, 4);
    ExpectSound(source_);
    Undo_PerformStep();
    Drain();
    ASSERT_EQ(ShapeOf(source_), before);
    r1 = Regions(source_)[0];
    ASSERT_TRUE(DeformClipboardPasteInstances(C(source_), r1, first ? nullptr : r1->firstDeformer, deformers.data(),
                                              std::uint32_t(deformers.size())));
    EXPECT_EQ(Regions(source_)[0]->deformerCount, 5);
    ExpectSound(source_);
    Undo_PerformStep();
    Drain();
    ASSERT_EQ(ShapeOf(source_), before);
  }
}

}  // namespace
