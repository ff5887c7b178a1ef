// Selectors in an order no host should send, and blocks a host copied from
// another instance: answers as usual, and only frames read into the
// instance's own block are sampled.
#include <gtest/gtest.h>

#include <cstring>

#include "plugins/grains/tests/grains_host.h"

namespace grains_test {
namespace {

constexpr int kCube = 20;

std::int32_t Finish(GrainsHost& host) {
  PlugInPlainRecord fini{};
  return host.Call(kPlugIn_FINI, fini);
}

TEST(GrainsLifecycle, GenerateAndSetModelBeforeInitMakeTheirBlocks) {
  GrainsHost host;
  ASSERT_EQ(host.Generate(), 0);
  EXPECT_EQ(host.data.size(), 1120u);
  EXPECT_EQ(host.second.size(), 50332496u);
  EXPECT_TRUE(host.vertices.empty());

  GrainsHost fresh;
  WriteImage("clip.img", {Uniform(2, 2, 0xFFFFFFFFu)});
  EXPECT_EQ(fresh.SetModel(0), 35);  // the default name names no file
  std::strcpy(fresh.P().fileName, "clip");
  ASSERT_EQ(fresh.SetModel(0), 0);
  ASSERT_EQ(fresh.Generate(), 0);
  EXPECT_EQ(fresh.vertices.size(), 4u * kCube);
}

TEST(GrainsLifecycle, FinishTwiceThenGenerateBuildsNothingUntilTheNextSetModel) {
  GrainsHost host;
  ASSERT_EQ(host.Init(), 0);
  std::strcpy(host.P().fileName, "clip");
  WriteImage("clip.img", {Uniform(2, 2, 0xFFFFFFFFu)});
  ASSERT_EQ(host.SetModel(0), 0);
  EXPECT_EQ(Finish(host), 0);
  EXPECT_EQ(Finish(host), 0);
  ASSERT_EQ(host.Generate(), 0);
  EXPECT_TRUE(host.vertices.empty());
  ASSERT_EQ(host.SetModel(0), 0);
  ASSERT_EQ(host.Generate(), 0);
  EXPECT_EQ(host.vertices.size(), 4u * kCube);
}

// The copy's head names the first instance's buffers; they are neither
// read nor written through it.
TEST(GrainsLifecycle, ACopiedBlockIsSampledOnlyAfterItsOwnSetModel) {
  GrainsHost first, copy;
  ASSERT_EQ(first.Init(), 0);
  std::strcpy(first.P().fileName, "clip");
  WriteImage("clip.img", {Uniform(2, 2, 0xFFFFFFFFu), Uniform(4, 4, 0xFFFFFFFFu)});
  ASSERT_EQ(first.SetModel(0), 0);
  copy.data = first.data;
  copy.second = first.second;
  copy.dataPresent = copy.secondPresent = true;
  ASSERT_EQ(copy.Generate(), 0);
  EXPECT_TRUE(copy.vertices.empty());
  EXPECT_EQ(copy.W().current, copy.second.data() + 848);
  ASSERT_EQ(copy.SetModel(1), 0);
  ASSERT_EQ(copy.Generate(), 0);
  EXPECT_EQ(copy.vertices.size(), 16u * kCube);
  ASSERT_EQ(first.Generate(), 0);
  EXPECT_EQ(first.vertices.size(), 4u * kCube);
}

}  // namespace
}  // namespace grains_test
