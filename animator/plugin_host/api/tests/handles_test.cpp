// The handle table, and every function of the host API given null, freed
// and other-kind handles (with null pointers and zeros for the rest): each
// answers its failure value and nothing faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "animator/plugin_host/api/api_support.h"
#include "animator/plugin_host/api/host_handles.h"
#include "animator/plugin_host/api/tests/host_api_fixture.h"

namespace host_api_test {
namespace {

constexpr Atlas::FourCC kA = Atlas::MakeFourCC("AAAA"), kB = Atlas::MakeFourCC("BBBB");

std::vector<std::string> gDestroyed;
void Destroy(void* object) { gDestroyed.push_back(*static_cast<std::string*>(object)); }

TEST(HostHandles, DependentsLeaveWithTheirOwnerAndOnlyOwnedOnesAreDestroyed) {
  gDestroyed.clear();
  std::string owner = "owner", owned = "owned", borrowed = "borrowed", grandchild = "grandchild";
  const std::uint32_t o = HostHandleAdd(kA, &owner, Destroy);
  const std::uint32_t a = HostHandleAdd(kB, &owned, Destroy, o);
  const std::uint32_t b = HostHandleAdd(kB, &borrowed, nullptr, o);
  const std::uint32_t c = HostHandleAdd(kB, &grandchild, Destroy, a);
  ASSERT_TRUE(o && a && b && c);
  EXPECT_EQ(HostHandleOwner(a), o);
  EXPECT_EQ(HostHandleFind(kB, &borrowed, o), b);
  EXPECT_EQ(HostHandleFind(kB, &borrowed, a), 0u);  // under another owner it is not there
  EXPECT_EQ(HostHandleLend(kB, &borrowed, o), b);   // lent once, found again

  // A borrowed handle, a handle of another kind and an unknown id are left alone.
  EXPECT_FALSE(HostHandleDestroy(b, &kB, 1));
  EXPECT_FALSE(HostHandleDestroy(o, &kB, 1));
  EXPECT_FALSE(HostHandleDestroy(0xFFFFFF00u, &kB, 1));
  EXPECT_EQ(HostHandleGet(kB, b), &borrowed);
  EXPECT_EQ(HostHandleGet(kA, b), nullptr);

  EXPECT_TRUE(HostHandleDestroy(o, &kA, 1));
  EXPECT_EQ(gDestroyed, (std::vector<std::string>{"grandchild", "owned", "owner"}));
  for (std::uint32_t h : {o, a, b, c}) EXPECT_EQ(HostHandleGet(kB, h) ?: HostHandleGet(kA, h), nullptr) << h;
  EXPECT_FALSE(HostHandleDestroy(o, &kA, 1));  // freed twice: nothing
  // A freed id is not handed out again at once, nor is an owner that went taken.
  const std::uint32_t next = HostHandleAdd(kA, &owner, nullptr);
  EXPECT_NE(next, o);
  EXPECT_EQ(HostHandleAdd(kB, &owned, nullptr, o), 0u);
  EXPECT_EQ(HostHandleRemove(kA, next), &owner);
}

TEST(HostHandles, AJobsEndFreesWhatItsPluginsLeftAndOnlyThat) {
  gDestroyed.clear();
  std::string before = "before", left = "left", child = "child", borrowed = "borrowed", freed = "freed",
              under = "under", after = "after";
  const std::uint32_t kept = HostHandleAdd(kA, &before, Destroy);
  const std::size_t outside = HostHandleCount();
  HostHandleBeginJob();
  const std::uint32_t l = HostHandleAdd(kA, &left, Destroy);
  const std::uint32_t c = HostHandleAdd(kB, &child, Destroy, l);
  const std::uint32_t b = HostHandleLend(kB, &borrowed, 0);
  const std::uint32_t f = HostHandleAdd(kA, &freed, Destroy);
  const std::uint32_t u = HostHandleAdd(kB, &under, Destroy, kept);  // made in the job under an older owner
  ASSERT_TRUE(l && c && b && f && u);
  EXPECT_TRUE(HostHandleDestroy(f, &kA, 1));  // freed by its plug-in: not freed again
  EXPECT_EQ(HostHandleEndJob(), 4u);
  std::vector<std::string> destroyed = gDestroyed;
  std::sort(destroyed.begin(), destroyed.end());
  EXPECT_EQ(destroyed, (std::vector<std::string>{"child", "freed", "left", "under"}));
  for (std::uint32_t h : {l, c, b, u}) EXPECT_EQ(HostHandleGet(kB, h) ?: HostHandleGet(kA, h), nullptr) << h;
  EXPECT_EQ(HostHandleGet(kA, kept), &before);
  EXPECT_EQ(HostHandleCount(), outside);
  // After the job, handles are the host's own again: the next end leaves them.
  const std::uint32_t later = HostHandleAdd(kA, &after, Destroy);
  HostHandleBeginJob();
  EXPECT_EQ(HostHandleEndJob(), 0u);
  EXPECT_EQ(HostHandleGet(kA, later), &after);
  EXPECT_EQ(HostHandleRemove(kA, later), &after);
  EXPECT_EQ(HostHandleRemove(kA, kept), &before);
}

TEST(HostHandles, RemovingHandsTheObjectBackUndestroyed) {
  gDestroyed.clear();
  std::string object = "kept";
  const std::uint32_t h = HostHandleAdd(kA, &object, Destroy);
  EXPECT_EQ(HostHandleRemove(kB, h), nullptr);  // the wrong kind takes nothing
  EXPECT_EQ(HostHandleRemove(kA, h), &object);
  EXPECT_TRUE(gDestroyed.empty());
  EXPECT_EQ(HostHandleRemove(kA, h), nullptr);
}

// --- Every function with bad handles.

// A handle type of the API: a pointer to one of its records.
template <class T>
constexpr bool kIsHandle =
    std::is_same_v<T, TW_DirectoryRef> || std::is_same_v<T, TW_FileRef> || std::is_same_v<T, TW_ResourceFileRef> ||
    std::is_same_v<T, TW_Stream> || std::is_same_v<T, TW_Context> || std::is_same_v<T, TW_Dialog> ||
    std::is_same_v<T, TW_Control> || std::is_same_v<T, TW_ImageBuffer> || std::is_same_v<T, TW_DiskImageRef> ||
    std::is_same_v<T, TW_Cursor> || std::is_same_v<T, TW_Timer>;

template <class T>
T Argument(std::uint32_t handle) {
  if constexpr (kIsHandle<T>)
    return HostApi::ToHandle<T>(handle);
  else
    return T{};
}

// Calls the function with the handle for every handle and zeros and nulls
// for the rest; true when it answered its failure value.
template <class R, class... P, class Failure>
bool CallsFail(R (*function)(P...), std::uint32_t handle, Failure failure) {
  if constexpr (std::is_void_v<R>) {
    function(Argument<P>(handle)...);
    return true;
  } else {
    return function(Argument<P>(handle)...) == failure();
  }
}

// Functions that take no handle and answer something else for nothing:
// makers, the version, and the timer starts that answer 0 for no timer.
const std::set<std::string> kAnswerOtherwise{
    "GetAPIVersion",    "GetHomeDirectory",   "MakeDirectoryRef",   "MakeEmptyFileRef", "GetPreferencesDirectory", "GetTemporaryDirectory",
    "MakeTimer",        "StartPeriodicTimer", "StartOneShotTimer", "StopTimer",
};

class BadHandles : public HostApiTest, public ::testing::WithParamInterface<const char*> {};

std::uint32_t BadHandle(const std::string& what) {
  if (what == "null") return 0;
  static int object;
  if (what == "other kind") {
    static const std::uint32_t other = HostHandleAdd(Atlas::MakeFourCC("XXXX"), &object);
    return other;
  }
  // forged: an id the table never handed out
  if (what == "forged") return 0x7FFFFFF0u;
  // freed: a handle that was live once
  const std::uint32_t freed = HostHandleAdd(Atlas::MakeFourCC("XXXX"), &object);
  HostHandleRemove(Atlas::MakeFourCC("XXXX"), freed);
  return freed;
}

TEST_P(BadHandles, EveryFunctionAnswersItsFailureValue) {
  const std::uint32_t handle = BadHandle(GetParam());
  const std::size_t before = HostHandleCount();
  std::vector<std::string> wrong;
  // The makers that take no handle are left out (they make something).
  // The failure values that name an argument: those arguments are null here.
  [[maybe_unused]] TW_Rect* rect = nullptr;
  [[maybe_unused]] TW_Rect* out = nullptr;
#define TW_SWEEP(result, name, parameters, arguments, failure)                                  \
  if (!kAnswerOtherwise.count(#name) && std::string(#name) != "SetCursor" &&                   \
      !CallsFail(&TW_##name, handle, [&] { return std::type_identity_t<result>(failure); })) \
    wrong.push_back(#name);
  TW_HOST_API_DEFINED_FUNCTIONS(TW_SWEEP)
#undef TW_SWEEP
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  // Nothing was made for a bad handle.
  EXPECT_EQ(HostHandleCount(), before);
  // The timers answer 0 for no timer; a bad cursor sets the arrow.
  const TW_Timer timer = HostApi::ToHandle<TW_Timer>(handle);
  EXPECT_EQ(TW_StartPeriodicTimer(timer, 10), 0);
  EXPECT_EQ(TW_StartOneShotTimer(timer, 10), 0);
  EXPECT_EQ(TW_StopTimer(timer), 0);
  TW_SetCursor(HostApi::ToHandle<TW_Cursor>(handle));
  EXPECT_EQ(ws->CurrentCursor(), FWSystemCursor::kArrow);
  EXPECT_EQ(ws->CurrentImageCursor(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadHandles, ::testing::Values("null", "freed", "other kind", "forged"));

// A plug-in's handle wider than 32 bits (an address, or a live id with
// garbage above it) names nothing: it is not cut down to a live id.
TEST_F(HostApiTest, AHandleWiderThanAnIdIsNoHandleEvenOverALiveId) {
  TW_DirectoryRef directory = TW_MakeDirectoryRef();
  ASSERT_EQ(TW_AppendDirectoryName(directory, "one"), 0);
  const auto wide = [&](std::uint64_t above) {
    return reinterpret_cast<TW_DirectoryRef>(std::uintptr_t(above << 32 | HostApi::Id(directory)));
  };
  EXPECT_EQ(TW_GetNumDirectoryNames(directory), 1);
  for (std::uint64_t above : {1ull, 0xFFFFull, 0x7FFFFFFFull}) {
    EXPECT_EQ(TW_GetNumDirectoryNames(wide(above)), 0) << above;
    EXPECT_EQ(TW_AppendDirectoryName(wide(above), "two"), -1) << above;
    TW_DestroyDirectoryRef(wide(above));
  }
  EXPECT_EQ(TW_GetNumDirectoryNames(directory), 1) << "the live reference was neither changed nor freed";
  // The host's own address of an object is no handle either.
  int object = 0;
  const std::uint32_t id = HostHandleAdd(HostApi::kDirectoryKind, &object);
  EXPECT_EQ(TW_GetNumDirectoryNames(reinterpret_cast<TW_DirectoryRef>(&object)), 0);
  HostHandleRemove(HostApi::kDirectoryKind, id);
  TW_DestroyDirectoryRef(directory);
}

}  // namespace
}  // namespace host_api_test
