/*
 * Surface settings are written as one FORM and read back into a default record, mostly as plain
 * byte vectors that the tests can patch and compare. Write gives the whole FORM, Read skips its
 * 12-byte header and returns the version found, and Chunks lists the body with positions that do
 * not count that header. Body builds a FORM by hand for older, partial or unknown content.
 */
#include "animator/files/surface_optics_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/files/surface_record.h"
#include "animator/files/tests/project_test_support.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// MaterialInit supplies the values that stay wherever a body has no chunk for a field.
MaterialRecord Defaults() {
  MaterialRecord r;
  MaterialInit(&r);
  return r;
}

Bytes Write(const MaterialRecord& optics, const char (&type)[5] = "GMAT") {
  Strm_MemoryStream s;
  WriteSurfaceOptics(s, MakeFourCC(type), optics);
  return Bytes(s.Data(), s.Data() + s.Size());
}

// Reads a whole FORM's body into a default record.
std::int32_t Read(const Bytes& form, MaterialRecord& optics) {
  Strm_MemoryStream s;
  s.Write(form.data(), std::uint32_t(form.size()));
  // The first 12 bytes are the FORM id, its size and its type; the reader expects to start on the
  // first chunk with the size of the rest.
  s.SetPosition(12);
  return ReadSurfaceOptics(s, std::uint32_t(form.size() - 12), optics);
}

// A body of the given chunks.
Bytes Body(const std::function<void(Atlas::Strm_Stream&)>& chunks) {
  Strm_MemoryStream s;
  {
    FormScope form(s, MakeFourCC("GMAT"));
    chunks(s);
    // The form is completed and its scope closed before the bytes are copied, so the copy is of a
    // finished FORM.
    form.Complete();
  }
  return Bytes(s.Data(), s.Data() + s.Size());
}

std::vector<TopChunk> Chunks(const Bytes& form) {
  // Leaving out the header makes positions relative to the body, so code that indexes the whole
  // form must add 12 again.
  Strm_MemoryStream body;
  body.Write(form.data() + 12, std::uint32_t(form.size() - 12));
  return TopChunks(body);
}

// Pins the exact sequence of ids, so a chunk added, dropped or moved fails here even if reading
// would still work.
TEST(SurfaceOpticsChunks, TheBodyHoldsEveryFieldInItsOrder) {
  std::string ids;
  for (const TopChunk& c : Chunks(Write(Defaults()))) ids += c.id + " ";
  EXPECT_EQ(ids,
            "vers flgc flgo flgr refc refm refo refa spcc spcm spcg spcs spco glgi rflc rflm rflo rfla rfba rfbs "
            "rfbd rrba rrbs rrbd trpc trpo tndx tmat ttpe tpec tpef tpem tpet trmc trmm trmo trma ambc ambm lumc "
            "lumm ltpe glwc glwm olpc olpt olec olet olsc olst dism rddo rddl csra csrf csrd csrr csri volt csla "
            "cslc cslf csld cslr rlfb rlff rlfd trla trlt trlc trls trlf trsf ");
}

TEST(SurfaceOpticsChunks, AColourIsStoredAsDoublesAlphaBlueGreenRed) {
  MaterialRecord optics = Defaults();
  optics.refc = {1.0f, 1.0f, 0.5f, 0.25f};
  const Bytes form = Write(optics);
  Strm_MemoryStream s;
  s.Write(form.data(), std::uint32_t(form.size()));
  for (const TopChunk& c : Chunks(form)) {
    if (c.id != "refc") continue;
    ASSERT_EQ(c.size, 32u);
    // 12 for the FORM header, the chunk's place in the body, then 8 for the chunk's own header.
    s.SetPosition(12 + c.position + 8);
    std::vector<double> stored;
    for (int i = 0; i < 4; ++i) stored.push_back(Atlas::Strm_ReadDouble(s));
    // Alpha and red are both 1, so it is the 0.25 of blue ahead of the 0.5 of green that shows the
    // reversed order.
    EXPECT_EQ(stored, (std::vector<double>{1, 0.25, 0.5, 1}));
  }
  MaterialRecord back = Defaults();
  Read(form, back);
  EXPECT_EQ(back.refc.green, 0.5f);
  EXPECT_EQ(back.refc.blue, 0.25f);
}

// Every payload of a written body changed to a value of its own: a read
// that lost or swapped a field would write different bytes.
TEST(SurfaceOpticsChunks, EveryFieldReadsBackToWhereItWasWritten) {
  Bytes form = Write(Defaults());
  std::uint32_t n = 1;
  for (const TopChunk& c : Chunks(form)) {
    // The version is left alone because it steers how the rest is read.
    if (c.id == "vers") continue;
    Strm_MemoryStream patch;
    if (c.size == 4) {
      // Whole numbers count up from 101 and never repeat, since one counter serves every chunk.
      Atlas::Strm_Write32(patch, 100 + n++);
    } else {
      // This chunk starts with a 32-bit number and goes on in doubles, so it cannot be filled with
      // doubles alone. The other larger chunks are doubles throughout. Small multiples of 0.125
      // are exact in float too, so colours held as floats write back the same bytes.
      if (c.id == "glgi") Atlas::Strm_Write32(patch, 100 + n++);
      while (patch.Size() < c.size) Atlas::Strm_WriteDouble(patch, 0.125 * n++);
    }
    ASSERT_EQ(patch.Size(), c.size) << c.id;
    std::copy(patch.Data(), patch.Data() + patch.Size(), form.begin() + 12 + c.position + 8);
  }
  MaterialRecord back = Defaults();
  EXPECT_EQ(Read(form, back), 1001);
  EXPECT_EQ(Write(back), form);
  EXPECT_NE(back.rlfb, Defaults().rlfb);
  EXPECT_NE(back.rlfd, Defaults().rlfd);
  EXPECT_NE(back.trsf, Defaults().trsf);
}

TEST(SurfaceOpticsChunks, OlderBodiesWithTranslucencyGetTheTranslucencyBit) {
  struct Case {
    std::int32_t version;  // 0: no 'vers'
    double trla;
    std::int32_t read;
    bool bit;
  };
  // Only version 1000 with a non-zero 'trla' gains the bit. A body without 'vers' is read as 1001
  // and gains nothing, like one that says 1001.
  for (const Case& c : {Case{0, 0.5, 1001, false}, Case{1000, 0.5, 1000, true}, Case{1000, 0.0, 1000, false},
                        Case{1001, 0.5, 1001, false}}) {
    const Bytes form = Body([&](Atlas::Strm_Stream& s) {
      if (c.version) {
        ChunkWriteHeader(s, MakeFourCC("vers"), 4);
        Atlas::Strm_Write32(s, std::uint32_t(c.version));
      }
      ChunkWriteHeader(s, MakeFourCC("flgr"), 4);
      Atlas::Strm_Write32(s, 1u);
      ChunkWriteHeader(s, MakeFourCC("trla"), 8);
      Atlas::Strm_WriteDouble(s, c.trla);
    });
    MaterialRecord optics = Defaults();
    EXPECT_EQ(Read(form, optics), c.read) << c.version;
    // The bit is added to the flag already read: 1 + 8192 = 8193.
    EXPECT_EQ(optics.flgr, c.bit ? (1 | 1 << 13) : 1) << c.version << " " << c.trla;
  }
}

TEST(SurfaceOpticsChunks, MissingChunksKeepTheCallersValuesAndUnknownOnesAreSkipped) {
  const Bytes form = Body([](Atlas::Strm_Stream& s) {
    ChunkWriteHeader(s, MakeFourCC("zzzz"), 4);
    Atlas::Strm_Write32(s, 0);
    // A nested FORM of a type the reader does not use: 4 bytes of type and 4 of content, to be
    // passed over whole so that 'spcs' after it is still found.
    ChunkWriteHeader(s, MakeFourCC("FORM"), 8);
    Atlas::Strm_Write32(s, MakeFourCC("chnl"));
    Atlas::Strm_Write32(s, 7);
    ChunkWriteHeader(s, MakeFourCC("spcs"), 8);
    Atlas::Strm_WriteDouble(s, 50.0);
  });
  MaterialRecord optics = Defaults();
  // Set by the caller and absent from the body, so it must come through the read unchanged.
  optics.volt = 3.0;
  Read(form, optics);
  EXPECT_EQ(optics.spcs, 50.0);
  EXPECT_EQ(optics.volt, 3.0);
  // The body has no 'flgc', so this is the default that MaterialInit gave.
  EXPECT_EQ(optics.flgc, 8704);
}

}  // namespace
