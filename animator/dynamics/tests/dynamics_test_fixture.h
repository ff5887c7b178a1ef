/*
 * Extends the element record scene with the dynamics and three selection sets, and adds helpers to
 * make an effector, sample its channels and compare stream bytes with a stored file. The base
 * scene is set up first and taken down last, so a derived fixture that overrides SetUp or TearDown
 * has to call these versions in the same nesting.
 */
#pragma once
// The scene of the element record tests with the dynamics installed and
// three selection sets in the list.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/dynamics/dynamics_install.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/project_references.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/startup_sequence.h"
#include "base/files/strm_memory_stream.h"
#include "base/math/rotation_order.h"

namespace dynamics_test {

class DynamicsTest : public element_records_test::ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    Dynamics_Install();
    SelectionSet* after = nullptr;
    for (int i = 0; i < 3; ++i) {
      sets.push_back(SelectionSet_Create(nullptr));
      // Each set goes in after the previous one, using the returned entry as the next anchor, so
      // the list follows the order of sets.
      after = SelectionSet_AddToList(after, sets.back());
    }
  }
  void TearDown() override {
    for (SelectionSet* set : sets) {
      SelectionSet_RemoveFromList(set);
      SelectionSet_Free(set);
    }
    Dynamics_Uninstall();
    App_ClearAddedWork();
    ProjectResolvers_Reset();
    ElementRecordTest::TearDown();
  }
  // An effector placed by channel 1010 (position mode 1) and 1120-1140.
  Element* TransformedEffector() {
    Element* e = Make<EffectorElement>(kKindEffector);
    Element_SetOptionBlock(e, 1);
    Element_SetRotationMode(e, Atlas::kRotateZXY);
    for (std::int32_t id : {1010, 1120, 1130, 1140}) AddChannel(e, id);
    return e;
  }
  // The channel's value at the 1-based frame (a component of 1010).
  static double ValueAt(Element* e, std::int32_t id, std::int32_t frame, int component = 0) {
    ChannelTiming timing;
    ChannelTiming_Init(&timing, 2, 1, frame, Time_FrameToTime(frame), Time_FrameDuration());
    // Room for three components, so component must be 0 to 2; entries the channel does not write
    // stay 0.
    double v[3] = {};
    Channel_Evaluate(Channel_FindById(Element_GetChannels(e), id), &timing, id == 1010 ? 9 : 4, v);
    return v[component];
  }
  // The stream's bytes from the start.
  static std::vector<std::uint8_t> Bytes(Atlas::Strm_MemoryStream& s) {
    return {s.Data(), s.Data() + s.GetSize()};
  }
  static std::int32_t Word(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Reads four bytes with the highest first: 00 00 03 F2 gives 1010. There is no bounds check,
    // so at + 3 must lie inside the vector.
    return std::int32_t(std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 |
                        std::uint32_t(b[at + 3]));
  }

  // The bytes against the reviewed file of tests/data; SUITE_UPDATE_GOLDEN=1
  // writes it instead.
  static void ExpectGolden(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = std::string(TEST_DATA_DIR) + "/" + name;
    // Only the variable's presence counts, so even a value of 0 rewrites the file. Such a run
    // compares nothing.
    if (std::getenv("SUITE_UPDATE_GOLDEN")) {
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      return;
    }
    std::ifstream in(path, std::ios::binary);
    // A missing file ends this helper only; the calling test carries on after the failure.
    ASSERT_TRUE(in) << path;
    const std::vector<std::uint8_t> golden{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, golden) << name;
  }

  // Raw pointers freed in TearDown, so a test must not free one of these itself.
  std::vector<SelectionSet*> sets;
};

}  // namespace dynamics_test
