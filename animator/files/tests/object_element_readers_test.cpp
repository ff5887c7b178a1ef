/*
 * Runs the camera, light and smoke readers on hand-built FORM bodies that lack parts or are
 * damaged. Build makes the bytes, Read passes them to the reader for the type, and Live then tells
 * whether an element was left behind. A missing header gives a result without an element, whereas
 * damage throws InvalidFactFile, with an alert for cameras and lights only.
 */
#include "animator/files/object_element_readers.h"

#include <gtest/gtest.h>

#include "animator/channels/channel_edit.h"
#include "animator/files/object_form_common.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/scene/transform_access.h"

namespace {

using namespace object_file_test;
using namespace FactIds;
using Atlas::MakeFourCC;

class ObjectElementReadersTest : public ObjectFileFixture {
 protected:
  // Reads a FORM body with the reader of its kind.
  ObjectReadResult Read(Atlas::FourCC type, Bytes body) {
    Atlas::Strm_MemoryStream s(body.data(), std::uint32_t(body.size()));
    const std::uint32_t size = std::uint32_t(body.size());
    if (type == kCAMR) return readers_.ReadObjectCamera(s, size, 0);
    if (type == kLITE) return readers_.ReadObjectLight(s, size, 0);
    return readers_.ReadObjectSmoke(s, size, 0);
  }
  // Sums the live counts over the registered kinds, so an element of an unexpected kind would show
  // up too.
  int Live() const {
    int n = 0;
    for (const auto& [kind, routines] : kinds_) n += routines.live;
    return n;
  }
};

TEST_F(ObjectElementReadersTest, FormsWithoutTheirHeaderMakeNoElement) {
  // The info chunk lies directly in the body instead of inside a header FORM, so it does not count
  // as the header.
  for (Atlas::FourCC type : {kCAMR, kLITE}) {
    const ObjectReadResult r = Read(type, Build([](Atlas::Strm_Stream& s) { Chunk(s, kCINF, Bytes(134)); }));
    EXPECT_EQ(r.element, nullptr) << Atlas::FourCCText(type);
    EXPECT_EQ(Live(), 0) << Atlas::FourCCText(type);
  }
}

TEST_F(ObjectElementReadersTest, ACameraWithoutViewHasItsViewChannelsAtZero) {
  const ObjectReadResult r = Read(kCAMR, Build([](Atlas::Strm_Stream& s) {
    Form(s, kCHDR, [&] { Chunk(s, kCINF, Bytes(134)); });
  }));
  ASSERT_TRUE(r.element);
  for (std::int32_t id : {2060, 2070}) {
    // Starting at -1 makes a channel that was not written differ from one that holds 0.
    double v = -1;
    Element_GetChannelValue(r.element, id, nullptr, ValueTypeDouble, &v);
    EXPECT_EQ(v, 0) << id;
  }
  // The reader hands the element over to its caller, so the test has to delete it.
  Element_Delete(r.element);
}

TEST_F(ObjectElementReadersTest, DamageShowsTheKindsAlertAndLeavesNothing) {
  // A chunk inside the header that claims more bytes than the header holds.
  auto damaged = [](Atlas::FourCC header) {
    return Build([&](Atlas::Strm_Stream& s) {
      Form(s, header, [&] {
        // The chunk claims 400 bytes, but only the 4 written next lie inside the header FORM.
        ChunkWriteHeader(s, MakeFourCC("XXXX"), 400);
        Atlas::Strm_Write32(s, 0);
      });
    });
  };
  const struct {
    Atlas::FourCC type;
    Atlas::FourCC header;
    const char* alert;
  } cases[] = {{kCAMR, kCHDR, "camera"}, {kLITE, kLHDR, "light"}, {kSMOK, kSHDR, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Atlas::FourCCText(c.type));
    // Alerts pile up across the cases; clearing them lets the size check below count this case
    // alone.
    feedback_.alerts.clear();
    EXPECT_THROW(Read(c.type, damaged(c.header)), InvalidFactFile);
    if (c.alert) {
      ASSERT_EQ(feedback_.alerts.size(), 1u);
      EXPECT_NE(feedback_.alerts[0].find(c.alert), std::string::npos) << feedback_.alerts[0];
    } else {
      EXPECT_TRUE(feedback_.alerts.empty());
    }
    EXPECT_EQ(Live(), 0);
  }
}

}  // namespace
