// Deformer lists through the project file's chunks: a round trip, the
// reading rules, the legacy image and damaged bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deformer_kinds.h"
#include "animator/deformers/deformer_stream_writer.h"
#include "animator/deformers/deformer_table.h"
#include "renderer/DeformMgr/source/DeformLattices.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"
#include "animator/deformers/tests/deformers_test_support.h"
#include "animator/deformers/tests/kind_cases.h"
#include "animator/files/deformer_list_chunks.h"
#include "base/byte_order.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

namespace {

using deformers_test::DeformersTest;
using Bytes = std::vector<std::uint8_t>;

// The helpers work in two directions. Written turns a list into bytes through the project writer,
// while Chunk, Form, Word and Cat build the same framing by hand, so a test can leave out, reorder
// or shorten pieces the writer would always put in place. Read and ReadLegacy then feed such bytes
// to the two readers and keep the resulting list in the base fixture's contexts_.
class DeformerListChunksTest : public DeformersTest {
 protected:
  static Bytes Written(DeformerContext* list) {
    Atlas::Strm_MemoryStream s;
    WriteDeformerList(s, list);
    return Bytes(s.Data(), s.Data() + s.Size());
  }
  // Reads a FORM 'dfrm' (its 12-byte header skipped).
  DeformerContext* Read(const Bytes& form) {
    Atlas::Strm_MemoryStream s;
    s.SetContents(form.data(), std::uint32_t(form.size()));
    // Twelve bytes are the FORM id, its size and the 'dfrm' type word, so the reader starts at the
    // first chunk of the body.
    s.SetPosition(12);
    // The limit handed over comes from the buffer's length, not from the size word in the header.
    // Damage to those first twelve bytes would therefore go unseen here, which is why the damage
    // tests begin at byte 12.
    DeformerContext* list = ReadDeformerList(s, std::uint32_t(form.size() - 12));
    // A reader that throws never gets this far, so a refused list is not entered in contexts_ and
    // has to be freed by the reader itself.
    contexts_.push_back(list);
    return list;
  }
  // The chunk is followed by more of the file, which no read may reach;
  // the stream is left at the chunk's end either way.
  DeformerContext* ReadLegacy(const Bytes& body) {
    Bytes file = body;
    // The zero bytes after the body keep an overlong read inside the stream. Only a check against
    // the chunk's own length can then stop it, and the position test below shows whether it did.
    file.resize(body.size() + 4096, 0);
    Atlas::Strm_MemoryStream s;
    s.SetContents(file.data(), std::uint32_t(file.size()));
    DeformerContext* list = ReadLegacyDeformerList(s, std::uint32_t(body.size()));
    EXPECT_EQ(s.GetPosition(), body.size());
    // Null is the legacy reader's answer for an abandoned list, so there is nothing to keep in
    // that case.
    if (list) contexts_.push_back(list);
    return list;
  }
  // A chunk as the writer frames it.
  static Bytes Chunk(const char (&id)[5], const Bytes& payload) {
    // The array reference takes exactly four characters and the terminator, so an id of another
    // length does not compile. The size word counts the payload alone and no pad byte follows an
    // odd one: Chunk("priv", {7}) is 9 bytes with a size of 1, and the next chunk starts directly
    // behind it.
    Bytes b(8);
    Atlas::StoreBE32(b.data(), Atlas::MakeFourCC(id));
    Atlas::StoreBE32(b.data() + 4, std::uint32_t(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
  }
  // The type word belongs to the FORM's payload, so its size is 4 more than the body: an empty
  // body gives a size of 4 and 12 bytes in all.
  static Bytes Form(const char (&type)[5], const Bytes& body) {
    Bytes t(4);
    Atlas::StoreBE32(t.data(), Atlas::MakeFourCC(type));
    t.insert(t.end(), body.begin(), body.end());
    return Chunk("FORM", t);
  }
  static Bytes Word(std::uint32_t v) {
    Bytes b(4);
    Atlas::StoreBE32(b.data(), v);
    return b;
  }
  static Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
};

TEST_F(DeformerListChunksTest, ACentredBendAndATaperSaveAndOpenEqual) {
  DeformerContext* list = NewContext();
  list->callback = nullptr;
  DeformerContextSetOrigin(list, {1, 2, 3}, true);
  // 31 characters fill the name completely: the legacy image below stores a length byte and 31
  // characters in 32 bytes.
  const std::string name(31, 'r');
  DeformRegion* r = DeformRegionInsertWithBox(list, nullptr, name, {1, 0, 0}, {0, 45, 0}, {-1, 0, -1}, {1, 10, 1});
  // The matrices are brought up to date with the origin before saving, because fromObject is
  // compared after the round trip.
  DeformRegionUpdateMatrices(r->record, &list->origin);
  // The first and the last of the six channels get different numbers, so a copy that is shifted or
  // stops early fails the comparison.
  r->channels[0] = 41, r->channels[5] = 46;
  DeformerNode* bend = DeformerNodeNew(list, r, nullptr, 4);
  bend->record.settings.centred = 1;
  bend->record.settings.amount = 90;
  bend->record.channels[0] = 51;
  DeformerNode* taper = DeformerNodeNew(list, r, nullptr, 3);
  // The two flags differ so that a swap of smooth and sine on the way through the file would show.
  taper->record.settings.taper = {1, 0};
  // A negative axis checks that the sign survives the file.
  taper->record.settings.axis = -1;
  taper->record.settings.deformed[2] = 1;
  DeformRegionInsertWithBox(list, nullptr, "Empty", {}, {}, {}, {});

  DeformerContext* back = Read(Written(list));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->version, 4);
  EXPECT_EQ(back->origin, list->origin);
  EXPECT_TRUE(back->flags & kContextOriginSet);
  // The counts are asserted rather than expected, since the lines after them follow the region and
  // deformer pointers.
  ASSERT_EQ(back->regionCount, 2);
  const DeformRegion* a = back->firstRegion;
  EXPECT_EQ(a->record.name, name);
  EXPECT_EQ(a->record.settings.rotation, r->record.settings.rotation);
  EXPECT_TRUE(a->record.settings.box.fromObject.Equals(r->record.settings.box.fromObject));
  EXPECT_TRUE(std::equal(a->channels, a->channels + 6, r->channels));
  ASSERT_EQ(a->deformerCount, 2);
  const DeformerSettings &b = a->firstDeformer->record.settings, &t = a->firstDeformer->next->record.settings;
  EXPECT_EQ(b.kind, 4);
  EXPECT_EQ(b.centred, 1);
  EXPECT_EQ(b.amount, 90);
  EXPECT_EQ(a->firstDeformer->record.channels[0], 51);
  EXPECT_EQ(t.kind, 3);
  EXPECT_EQ(t.taper.smooth, 1);
  EXPECT_EQ(t.taper.sine, 0);
  EXPECT_EQ(t.axis, -1);
  EXPECT_EQ(t.deformed[2], 1);
  EXPECT_EQ(a->next->deformerCount, 0) << "an empty region stays empty";
  EXPECT_TRUE(Written(NewContext()).empty()) << "a list without regions writes nothing";
}

using deformers_test::KindCase;
using deformers_test::SettingsBytes;
// The cases are fetched once, before the tests run. The const reference works whether the function
// returns a reference or a temporary, whose life it would extend to that of the reference.
const std::vector<KindCase>& kKindCases = deformers_test::KindsWithParameters();

TEST_F(DeformerListChunksTest, EveryKindsParametersSaveAndOpenEqual) {
  DeformerContext* list = NewContext();
  list->callback = nullptr;
  DeformRegion* r = DeformRegionInsertWithBox(list, nullptr, "R", {}, {}, {-1, 0, -1}, {1, 10, 1});
  for (const KindCase& k : kKindCases) {
    // The node is made with its kind, so a lattice kind already has its work block when the kind
    // 10 line below writes into it.
    DeformerNode* n = DeformerNodeNew(list, r, nullptr, k.kind);
    k.set(n->record.settings);
    n->record.settings.amount = 12.5;
    // The Bezier II's point channels live in its work block.
    if (k.kind == 10) reinterpret_cast<Bezier2Work*>(n->record.work.get())->channels[3] = 77;
  }
  DeformerContext* back = Read(Written(list));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->firstRegion->deformerCount, r->deformerCount);
  // Both lists are walked in step with only a tested for the end. The equal counts asserted above
  // are what keep b from running out first.
  for (DeformerNode *a = r->firstDeformer, *b = back->firstRegion->firstDeformer; a; a = a->next, b = b->next) {
    EXPECT_EQ(SettingsBytes(b->record.settings), SettingsBytes(a->record.settings)) << a->record.settings.kind;
    // A lattice kind comes back with its work block, its lattice built from
    // the points it read.
    ASSERT_EQ(b->record.workSize, a->record.workSize);
    if (a->record.settings.kind == 9) {
      BezierWork built;
      std::memcpy(&built, b->record.work.get(), sizeof built);
      EXPECT_TRUE(BezierLatticeCurrent(b->record.settings, built));
    }
    if (a->record.settings.kind == 10) {
      Bezier2Work built, saved;
      std::memcpy(&built, b->record.work.get(), sizeof built);
      std::memcpy(&saved, a->record.work.get(), sizeof saved);
      EXPECT_TRUE(Bezier2LatticeCurrent(b->record.settings, built));
      EXPECT_TRUE(std::equal(std::begin(built.channels), std::end(built.channels), std::begin(saved.channels)));
      // Two arrays of zeros would also compare equal, so the one number set above is checked by
      // itself.
      EXPECT_EQ(built.channels[3], 77);
    }
  }
}

// The transfer function of each kind writes a full 'priv' payload, which is then offered at each
// length short of the whole. A reader that stored fields as it went would leave a mixture of set
// and default values; the byte comparison accepts nothing but the untouched defaults.
TEST_F(DeformerListChunksTest, ACutOrNonFinitePrivKeepsTheKindsDefaults) {
  for (const KindCase& k : kKindCases) {
    DeformerRecord record;
    record.settings.kind = static_cast<std::int16_t>(k.kind);
    k.set(record.settings);
    Atlas::Strm_MemoryStream priv;
    DeformerPrivateTransferOf(k.kind)(priv, DeformMessage::kWriteParameters, record);
    const Bytes payload(priv.Data(), priv.Data() + priv.Size());
    // Only the kind is set here, because the 'type' chunk in front of the cut 'priv' is read
    // normally.
    DeformerSettings defaults;
    defaults.kind = record.settings.kind;
    for (std::size_t n = 0; n < payload.size(); ++n) {
      const Bytes cut(payload.begin(), payload.begin() + std::ptrdiff_t(n));
      DeformerContext* read = Read(Form("dfrm", Form("drgn", Form("dfrm", Cat({Chunk("type", Word(std::uint32_t(k.kind))),
                                                                                  Chunk("priv", cut)})))));
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(SettingsBytes(read->firstRegion->firstDeformer->record.settings), SettingsBytes(defaults))
          << "kind " << k.kind << " cut to " << n;
    }
  }
  // A wave whose half waves are not a number is refused whole.
  Bytes nan(18, 0);
  // The payload is two big-endian doubles and two more bytes. The first double becomes a NaN here,
  // and the 7 below goes into the last byte of the second, making the phase a tiny number that is
  // not zero. A phase of 0 after reading therefore shows that the good field was dropped along
  // with the bad one.
  Atlas::StoreBE64(nan.data(), 0x7ff8000000000000ull);
  nan[15] = 7;
  DeformerContext* read = Read(Form("dfrm", Form("drgn", Form("dfrm", Cat({Chunk("type", Word(6)), Chunk("priv", nan)})))));
  const LinearWaveParameters& w = read->firstRegion->firstDeformer->record.settings.linearWave;
  EXPECT_EQ(w.waves, 0);
  EXPECT_EQ(w.phase, 0);
}

TEST_F(DeformerListChunksTest, ACutWorkKeepsTheLatticeItsPointsBuildAndNoChannelOfIt) {
  // A Bezier II's work block cut at every length: the point channels it
  // carries are taken whole or not at all; the lattice is always the one
  // the points read build.
  DeformerRecord record;
  record.settings.kind = 10;
  record.workSize = sizeof(Bezier2Work);
  // The trailing parentheses zero the block, so the bytes written below are defined beyond the
  // channels set here as well.
  record.work.reset(new std::uint8_t[sizeof(Bezier2Work)]());
  Bezier2Work& saved = *reinterpret_cast<Bezier2Work*>(record.work.get());
  // Channels 500 to 519 are distinct and not zero, so a channel taken from a cut block can be told
  // from an unset one.
  for (std::int32_t i = 0; i < 20; ++i) saved.channels[i] = 500 + i;
  Atlas::Strm_MemoryStream work;
  Bezier2PrivateTransfer(work, DeformMessage::kWriteWork, record);
  const Bytes payload(work.Data(), work.Data() + work.Size());
  ASSERT_EQ(payload.size(), sizeof(Bezier2Work));
  // The loop includes the full length, the one case in which the channels must arrive.
  for (std::size_t n = 0; n <= payload.size(); ++n) {
    const Bytes cut(payload.begin(), payload.begin() + std::ptrdiff_t(n));
    DeformerContext* read = Read(Form(
        "dfrm", Form("drgn", Cat({Chunk("maxi", Bytes(24, 0x40)),
                                  Form("dfrm", Cat({Chunk("type", Word(10)), Chunk("work", cut)}))}))));
    const DeformerRecord& r = read->firstRegion->firstDeformer->record;
    ASSERT_EQ(r.workSize, sizeof(Bezier2Work)) << n;
    Bezier2Work got;
    std::memcpy(&got, r.work.get(), sizeof got);
    EXPECT_TRUE(Bezier2LatticeCurrent(r.settings, got)) << n;
    // The last and the first channel are held to the same rule. With one byte missing, channel 0
    // lies complete in the payload and must still come back as 0.
    EXPECT_EQ(got.channels[19], n == payload.size() ? 519 : 0) << n;
    EXPECT_EQ(got.channels[0], n == payload.size() ? 500 : 0) << n;
  }
}

TEST_F(DeformerListChunksTest, BezierIIBlocksWithTooManySegmentsAreRefused) {
  DeformerRecord record;
  record.settings.kind = 10;
  record.settings.bezier2.segments = 2;
  // 0.1 has no exact float, so the value read back is 0.1f widened to double. It also marks the
  // block as accepted, since a refused block leaves 0.
  record.settings.bezier2.values[0] = 0.1;  // comes back as a float
  Atlas::Strm_MemoryStream priv;
  Bezier2PrivateTransfer(priv, DeformMessage::kWriteParameters, record);
  Bytes payload(priv.Data(), priv.Data() + priv.Size());
  ASSERT_EQ(payload.size(), 490u);
  DeformerContext* good =
      Read(Form("dfrm", Form("drgn", Form("dfrm", Cat({Chunk("type", Word(10)), Chunk("priv", payload)})))));
  EXPECT_EQ(good->firstRegion->firstDeformer->record.settings.bezier2.values[0], double(0.1f));
  for (std::uint8_t count : {0, 5, 255}) {
    // The segment count is the last byte of the payload, so the reader has the values in hand
    // before it learns that the count is bad. They may reach the record only after the count
    // passes, which the check of values[0] below confirms.
    payload.back() = count;
    DeformerContext* read =
        Read(Form("dfrm", Form("drgn", Form("dfrm", Cat({Chunk("type", Word(10)), Chunk("priv", payload)})))));
    const Bezier2Parameters& p = read->firstRegion->firstDeformer->record.settings.bezier2;
    EXPECT_EQ(p.segments, 1) << int(count);  // the record's own default
    EXPECT_EQ(p.values[0], 0);
  }
}

// A Bezier's work block is 576 bytes both ways: reading takes exactly those,
// whatever follows them.
TEST_F(DeformerListChunksTest, ABeziersWorkBlockIsReadToItsLastByteAndNoFurther) {
  DeformerRecord record;
  // No work block is given to this record, and writing it must still produce the full 576 bytes.
  record.settings.kind = 9;
  Atlas::Strm_MemoryStream written;
  BezierPrivateTransfer(written, DeformMessage::kWriteWork, record);
  ASSERT_EQ(written.Size(), 576u);
  Bytes block(written.Data(), written.Data() + written.Size());
  // The four markers stand directly behind the block. Read as one big-endian word they give
  // 0x11223344, so a reader that took a byte too many or too few would shift the word.
  for (std::uint8_t marker : {0x11, 0x22, 0x33, 0x44}) block.push_back(marker);
  Atlas::Strm_MemoryStream read(block.data(), std::uint32_t(block.size()));
  BezierPrivateTransfer(read, DeformMessage::kReadWork, record);
  EXPECT_EQ(read.GetPosition(), 576u);
  EXPECT_EQ(Atlas::Strm_Read32(read), 0x11223344u);
}

TEST_F(DeformerListChunksTest, RunWaveOctavesReadFromAFileAreBounded) {
  // The pairs fit a count taken as signed 32 bits and then held to 1 to 16: 0xFFFFFFFF is -1 and
  // becomes 1, while 0x7FFFFFFF is the largest positive count and becomes 16. A count already in
  // range, such as 9, is kept.
  for (const auto& [stored, kept] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
           {0xFFFFFFFFu, 1}, {0x7FFFFFFFu, 16}, {0, 1}, {9, 9}}) {
    DeformerRecord record;
    record.settings.kind = 13;
    record.settings.runWave = {4, stored, 1, {}, {1, 1, 1}};
    Atlas::Strm_MemoryStream priv;
    RunWavePrivateTransfer(priv, DeformMessage::kWriteParameters, record);
    const Bytes payload(priv.Data(), priv.Data() + priv.Size());
    DeformerContext* read =
        Read(Form("dfrm", Form("drgn", Form("dfrm", Cat({Chunk("type", Word(13)), Chunk("priv", payload)})))));
    DeformerNode* n = read->firstRegion->firstDeformer;
    EXPECT_EQ(n->record.settings.runWave.octaves, kept) << stored;
    // Evaluated at once, not after billions of octaves.
    n->record.settings.amount = 1;
    n->record.settings.axis = 1;
    read->firstRegion->record.settings.box.maximum = {1, 1, 1};
    double p[3] = {0.5, 0.5, 0.5};
    DeformerDeformBlock b;
    b.deformer = &n->record;
    b.region = &read->firstRegion->record;
    b.point = p;
    EXPECT_EQ(DeformerSend(13, nullptr, DeformMessage::kDeform, b), 0);
    EXPECT_TRUE(std::isfinite(p[1]));
  }
}

TEST_F(DeformerListChunksTest, AKindNamedAgainAfterItsWorkGetsTheWorkOfTheKindItEndsAs) {
  // 'type' Bezier, its 'work', then 'type' Bezier II: the deformer must not
  // keep the Bezier's smaller work block, which the stream writer and the
  // project writer would read as a Bezier II's.
  DeformerRecord bezier;
  bezier.settings.kind = 9;
  Atlas::Strm_MemoryStream work;
  BezierPrivateTransfer(work, DeformMessage::kWriteWork, bezier);
  const Bytes workBytes(work.Data(), work.Data() + work.Size());
  // Both directions use the same Bezier bytes. The second pair offers them to a Bezier II, whose
  // block is larger, before the kind changes back to Bezier.
  for (const auto& [first, last] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{9, 10}, {10, 9}}) {
    DeformerContext* read = Read(Form(
        "dfrm", Form("drgn", Cat({Chunk("maxi", Bytes(24, 0x40)),
                                  Form("dfrm", Cat({Chunk("type", Word(first)), Chunk("work", workBytes),
                                                    Chunk("type", Word(last))}))}))));
    ASSERT_NE(read, nullptr);
    const DeformerRecord& r = read->firstRegion->firstDeformer->record;
    EXPECT_EQ(r.settings.kind, std::int16_t(last));
    // The size has to match the final kind exactly, because the code that uses the block picks its
    // struct by kind.
    EXPECT_EQ(r.workSize, last == 10 ? sizeof(Bezier2Work) : sizeof(BezierWork)) << first << " then " << last;
    GeometryBuffer stream;
    // Both consumers run on the result, so that a block too small for its kind would be read past
    // its end under the sanitizers.
    DeformerObjectPass(stream, *read, nullptr);
    EXPECT_FALSE(Written(read).empty());
  }
}

TEST_F(DeformerListChunksTest, ReadingRulesForOrderAndMissingChunks) {
  // No 'vers'; a deformer whose 'priv' comes before its 'type': Bend's
  // reader takes the byte, then the kind becomes a Taper.
  const Bytes deformer = Form("dfrm", Cat({Chunk("priv", {7}), Chunk("type", Word(3))}));
  const Bytes form = Form("dfrm", Form("drgn", Cat({Chunk("refc", Word(9)), deformer})));
  DeformerContext* list = Read(form);
  ASSERT_EQ(list->regionCount, 1);
  EXPECT_EQ(list->version, 4);
  EXPECT_EQ(list->firstRegion->record.settings.id, 9);
  const DeformerSettings& d = list->firstRegion->firstDeformer->record.settings;
  EXPECT_EQ(d.centred, 1);
  EXPECT_EQ(d.kind, 3);
  // A 'priv' cut short keeps the rest of the record as it was.
  const Bytes shortPriv = Form("dfrm", Form("drgn", Form("dfrm", Cat({Chunk("type", Word(3)), Chunk("priv", {1})}))));
  DeformerContext* cut = Read(shortPriv);
  EXPECT_EQ(cut->firstRegion->firstDeformer->record.settings.taper.smooth, 0);
}

TEST_F(DeformerListChunksTest, ABodyThatRunsPastItsFormFreesTheListAndRaises) {
  Bytes form = Form("dfrm", Form("drgn", Chunk("mini", Bytes(24, 0))));
  // The offset skips the outer FORM's 12 bytes, the 12 of the 'drgn' FORM and the four of the
  // 'mini' id, which ends at byte 28 where the size word lies. 2000 exceeds both the 24 bytes
  // present and the enclosing FORMs.
  Atlas::StoreBE32(form.data() + 12 + 16, 2000);  // the 'mini' size
  Atlas::Strm_MemoryStream s;
  s.SetContents(form.data(), std::uint32_t(form.size()));
  s.SetPosition(12);
  EXPECT_THROW(ReadDeformerList(s, std::uint32_t(form.size() - 12)), Atlas::FS_EndOfDataX);
}

// Every byte of a saved list set to 0xFF or 0x00 in turn: each damaged
// FORM is read inside its chunk or refused with a file error, and whatever
// was read is a list of whole records (the sanitizers watch the reads and
// the frees).
TEST_F(DeformerListChunksTest, EveryDamagedByteIsReadInsideTheFormOrRefused) {
  DeformerContext* list = NewContext();
  list->callback = nullptr;
  DeformRegion* r = DeformRegionInsertWithBox(list, nullptr, "Arm", {}, {}, {-1, 0, -1}, {1, 10, 1});
  DeformerNodeNew(list, r, nullptr, 4)->record.settings.centred = 1;
  DeformerNodeNew(list, r, nullptr, 3)->record.settings.taper = {1, 0};
  const Bytes whole = Written(list);
  ASSERT_GT(whole.size(), 12u);
  int refused = 0;
  for (std::size_t at = 12; at < whole.size(); ++at)
    for (std::uint8_t value : {std::uint8_t(0xFF), std::uint8_t(0)}) {
      // Each trial starts from a new copy, so exactly one byte is changed at a time.
      Bytes damaged = whole;
      damaged[at] = value;
      try {
        DeformerContext* back = Read(damaged);
        ASSERT_NE(back, nullptr) << at;
        std::int32_t regions = 0;
        for (const DeformRegion* region = back->firstRegion; region; region = region->next) {
          // The stored counts are compared with the links actually present, since other code may
          // trust either one after a damaged read.
          std::int32_t deformers = 0;
          for (const DeformerNode* d = region->firstDeformer; d; d = d->next) ++deformers;
          EXPECT_EQ(deformers, region->deformerCount) << at;
          ++regions;
        }
        EXPECT_EQ(regions, back->regionCount) << at;
      } catch (const Atlas::FS_EndOfDataX&) {
        ++refused;
      }
    }
  // Without this check the test would also pass if the reader accepted every size, for example by
  // clamping it.
  EXPECT_GT(refused, 0) << "sizes pointing past their FORM are refused";
}

// A list holding every kind with a step, set away from its defaults, cut
// at every length and with every byte set to 0xFF or 0x00: what is read is
// whole, deforms a point, ships to the renderer's stream and saves again
// (the sanitizers watch every read of the settings and work blocks).
TEST_F(DeformerListChunksTest, EveryKindDamagedOrCutReadsIntoARecordThatDeformsShipsAndSaves) {
  DeformerContext* list = NewContext();
  list->callback = nullptr;
  DeformRegion* r = DeformRegionInsertWithBox(list, nullptr, "All", {}, {}, {-1, 0, -1}, {1, 10, 1});
  // These kinds are added by number, and the loop below adds those of the shared table with their
  // own parameters.
  for (std::int32_t kind : {0, 1, 2, 3, 4}) DeformerNodeNew(list, r, nullptr, kind)->record.settings.amount = 30;
  for (const KindCase& k : kKindCases) {
    DeformerNode* n = DeformerNodeNew(list, r, nullptr, k.kind);
    k.set(n->record.settings);
    n->record.settings.amount = 30;
  }
  const Bytes whole = Written(list);
  // A failed ASSERT returns from this lambda only, so the loops go on to the next input. A refusal
  // by FS_EndOfDataX is an accepted outcome and is not counted.
  auto use = [&](const Bytes& bytes, const std::string& what) {
    try {
      DeformerContext* back = Read(bytes);
      ASSERT_NE(back, nullptr) << what;
      for (DeformRegion* region = back->firstRegion; region; region = region->next) {
        std::int32_t deformers = 0;
        for (const DeformerNode* d = region->firstDeformer; d; d = d->next) ++deformers;
        EXPECT_EQ(deformers, region->deformerCount) << what;
      }
      // The point lies inside the region's undamaged box of -1 to 1, 0 to 10 and -1 to 1.
      double p[3] = {0.5, 5, 0.25};
      DeformPointDirect(back, 0, p, nullptr, nullptr);
      GeometryBuffer stream;
      DeformerObjectPass(stream, *back, nullptr);
      Written(back);
    } catch (const Atlas::FS_EndOfDataX&) {
    }
  };
  for (std::size_t n = 12; n < whole.size(); ++n) {
    Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
    // The size leaves out the 8-byte header, so the shortest cut, n = 12, stores 4: the type word
    // and no chunks. That must still read as a list, not as null.
    Atlas::StoreBE32(cut.data() + 4, std::uint32_t(n - 8));  // the FORM ends where the cut does
    use(cut, "cut to " + std::to_string(n));
    for (std::uint8_t value : {std::uint8_t(0xFF), std::uint8_t(0)}) {
      Bytes damaged = whole;
      damaged[n] = value;
      use(damaged, "byte " + std::to_string(n) + " set to " + std::to_string(value));
    }
  }
}

// A legacy image: 'dlst', version 4, the centre, one region, one deformer.
Bytes LegacyImage(std::int16_t kind, std::uint32_t bones, std::size_t boneBytes) {
  Bytes b;
  auto w32 = [&](std::uint32_t v) {
    // The offset is taken before the resize and data() after it, since growing the vector may move
    // its bytes.
    const std::size_t at = b.size();
    b.resize(at + 4);
    Atlas::StoreBE32(b.data() + at, v);
  };
  auto w16 = [&](std::uint16_t v) {
    const std::size_t at = b.size();
    b.resize(at + 2);
    Atlas::StoreBE16(b.data() + at, v);
  };
  auto f64 = [&](double v) {
    const std::size_t at = b.size();
    b.resize(at + 8);
    Atlas::StoreBEDouble(b.data() + at, v);
  };
  w32(Atlas::MakeFourCC("dlst")), w32(0), w16(4), w16(0), w32(0);
  for (int i = 0; i < 3; ++i) f64(i);
  w32(Atlas::MakeFourCC("drgn")), w32(0), w32(5);
  // The name is a length byte, its characters and zeros up to 32 bytes: 1 + 4 + 27.
  b.push_back(4), b.insert(b.end(), {'L', 'e', 'g', 's'}), b.resize(b.size() + 27, 0);
  w32(0);
  // The single 10 is the second number of the fourth triple. The test expects minimum[1] to be 0,
  // so a reader that is one triple off would pick up the 10 and fail.
  for (int i = 0; i < 12 + 32; ++i) f64(i == 10 ? 10 : 0);
  for (int i = 0; i < 6; ++i) w32(0);
  w32(Atlas::MakeFourCC("dfrm")), w32(0), w32(6), w32(0), w16(std::uint16_t(kind)), w16(0), w32(0);
  f64(45);
  b.insert(b.end(), {1, 1, 0, 0});
  w32(0);
  const std::size_t block = b.size();
  // The parameter block has the same 508 bytes for each kind, and only its start is given a
  // meaning: a 32-bit bone count for kind 11, a flag byte for kind 4.
  b.resize(block + 508, 0);
  if (kind == 11) Atlas::StoreBE32(b.data() + block, bones);
  if (kind == 4) b[block] = 1;
  w32(0);
  for (int i = 0; i < 8; ++i) w32(0);
  if (kind == 11) w32(0), w32(0), b.resize(b.size() + boneBytes, 0);
  return b;
}

TEST_F(DeformerListChunksTest, LegacyImagesAndTheirBoneSkip) {
  DeformerContext* list = ReadLegacy(LegacyImage(4, 0, 0));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->version, 4);
  ASSERT_EQ(list->regionCount, 1);
  EXPECT_EQ(list->firstRegion->record.name, "Legs");
  EXPECT_EQ(list->firstRegion->record.settings.box.minimum[1], 0);
  const DeformerSettings& d = list->firstRegion->firstDeformer->record.settings;
  EXPECT_EQ(d.kind, 4);
  EXPECT_EQ(d.amount, 45);
  EXPECT_EQ(d.centred, 1);
  EXPECT_EQ(d.axis, 1);
  // Bones: two of 428 bytes pass; a count whose skip passes the chunk
  // abandons the list.
  EXPECT_NE(ReadLegacy(LegacyImage(11, 2, 2 * 428)), nullptr);
  // Three bones need 1284 bytes and the chunk has 856 left. The missing 428 would still fit in the
  // zeros that ReadLegacy appends, so only the chunk's end can refuse this count.
  EXPECT_EQ(ReadLegacy(LegacyImage(11, 3, 2 * 428)), nullptr);
  // This count times 428 does not fit in 32 bits; a wrapped product would come out as -428 and
  // look like a skip that fits.
  EXPECT_EQ(ReadLegacy(LegacyImage(11, 0x7FFFFFFF, 0)), nullptr);
  // Any record cut short abandons it too; another id is no list.
  Bytes cut = LegacyImage(4, 0, 0);
  // The image ends in eight 32-bit words, so taking 20 bytes off ends it inside the deformer's
  // last fields.
  cut.resize(cut.size() - 20);
  EXPECT_EQ(ReadLegacy(cut), nullptr);
  Bytes other = LegacyImage(4, 0, 0);
  other[0] = 'x';
  EXPECT_EQ(ReadLegacy(other), nullptr);
}

}  // namespace
