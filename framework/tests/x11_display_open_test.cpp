// Connecting to a display that turns connections away now and then.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "framework/x11/x11_window_system.h"

namespace {

// Each try is counted before it is judged: with refusals at 1, the first Open makes tries 1 and
// answers null, the second makes it 2 and connects.
struct FlakyServer {
  int refusals = 0;  // connections turned away before one is taken
  int tries = 0;
  int pauses = 0;
  _XDisplay* Open(const char*) {
    ++tries;
    // The server's own address stands in for a display; the tests only compare it with nullptr.
    return tries > refusals ? reinterpret_cast<_XDisplay*>(this) : nullptr;
  }
};

_XDisplay* OpenOn(FlakyServer& server, const std::string& name) {
  return FWOpenXDisplay(
      name, [&](const char* n) { return server.Open(n); }, [&] { ++server.pauses; });
}

TEST(X11DisplayOpen, ANamedDisplayIsTriedAgainForASecondBeforeTheProgramGoesWithoutIt) {
  const struct {
    int refusals;
    bool connected;
    int tries;
  } cases[] = {{0, true, 1}, {1, true, 2}, {19, true, 20}, {20, false, 20}, {1000, false, 20}};
  // Nineteen refusals are the most that still end in a connection, on the 20th try.
  for (const auto& c : cases) {
    FlakyServer server{c.refusals};
    EXPECT_EQ(OpenOn(server, ":131") != nullptr, c.connected) << c.refusals;
    EXPECT_EQ(server.tries, c.tries) << c.refusals;
    // Pauses fall only between tries, so 20 tries make 19 pauses.
    EXPECT_EQ(server.pauses, c.tries - 1) << c.refusals;
  }
}

TEST(X11DisplayOpen, WithNoDisplayNamedOneTryIsEnough) {
  const char* saved = std::getenv("DISPLAY");
  // Copied before the environment changes, because the pointer from getenv may not survive setenv;
  // afterwards saved is only tested for null.
  const std::string kept = saved ? saved : "";
  for (const char* display : {static_cast<const char*>(nullptr), ""}) {
    if (display)
      ::setenv("DISPLAY", display, 1);
    else
      ::unsetenv("DISPLAY");
    FlakyServer server{5};
    EXPECT_EQ(OpenOn(server, ""), nullptr);
    EXPECT_EQ(server.tries, 1);
    EXPECT_EQ(server.pauses, 0);
  }
  // $DISPLAY names one when the program is given none.
  ::setenv("DISPLAY", ":7", 1);
  FlakyServer server{3};
  EXPECT_NE(OpenOn(server, ""), nullptr);
  EXPECT_EQ(server.tries, 4);
  if (saved)
    ::setenv("DISPLAY", kept.c_str(), 1);
  else
    ::unsetenv("DISPLAY");
}

}  // namespace
