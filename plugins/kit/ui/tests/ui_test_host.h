#pragma once
// An in-process host for the kit's UI classes: surfaces of pixels (dialogs
// and image buffers), contexts drawing into them, and controls of each host
// type with their values, texts and extra data.  The host-API functions the
// classes call are defined beside it, in place of the kit's binding, and
// count the calls the tests look at.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plugins/abi/host_api.h"

struct TestSurface {
  TW_Rect bounds{};
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
  std::uint32_t At(std::int32_t h, std::int32_t v) const;
};

struct TestControl {
  std::int32_t id = 0;
  std::int32_t type = 0;
  std::int32_t value = 0;
  std::string text;  // title, or an edit text's string
  std::int32_t drawImmediate = 0;
  std::int32_t enabled = 1;
  std::int32_t visible = 1;
  std::int32_t tab = 0;
  std::int32_t argb[4] = {};  // red, green, blue, alpha
  TW_ExtraData extra = 0;
  TW_Rect bounds{};
  TW_Dialog dialog = nullptr;
  // Draw-immediate as it was when the value or text last changed.
  std::int32_t drawImmediateAtChange = -1;
  TW_ControlHitProc hit = nullptr;
  TW_EditFilterProc filter = nullptr;
  TW_UserDrawProc draw = nullptr;
  TW_UserClickProc click = nullptr;
  TW_UserMouseProc mouse = nullptr;
};

// One poll of the mouse while a grip is tracked.
struct TestMouse {
  bool down;
  std::int32_t h, v;
};

struct TestHost {
  std::map<std::string, int> calls;
  std::vector<TestSurface*> buffers;    // live image buffers
  std::vector<void*> contexts;          // live contexts
  TW_Rect monitor{0, 0, 1920, 1080};
  std::int32_t ascent = 9, descent = 3, leading = 2, textSize = 10;
  std::uint32_t maxBufferPixels = 1u << 22;
  TestSurface dialogSurface;
  TW_ExtraData dialogExtra = 0;
  std::vector<TestControl*> controls;
  // The dialog made from a layout; MakeDialog fails when makeDialogFails.
  bool makeDialogFails = false;
  bool dialogLive = false;
  std::int32_t madeLayout = 0;
  std::int32_t dialogWidth = 400, dialogHeight = 300;
  std::int32_t frameH = 0, frameV = 0;
  std::int32_t dialogH = 0, dialogV = 0;  // where it was moved
  std::string title;
  TW_KeyFilterProc keyFilter = nullptr;
  std::int32_t stopped = -1;  // the StopDialog result, -1 before
  // The user, while ExecuteDialog runs; the answer is the StopDialog result
  // (0 when nothing stopped the dialog).
  std::function<void()> user;
  std::vector<TestMouse> mouse;  // TrackMouseDown answers these in turn, then up
  std::size_t mouseAt = 0;
  std::function<void()> onPoll;  // before each TrackMouseDown answer
  // Pictures by resource type and id; each a 16-pixel-wide surface of one colour.
  std::map<std::pair<std::uint32_t, std::int32_t>, TestSurface*> pictures;
  TW_DiskImageRef AddPicture(std::uint32_t kind, std::int32_t id, std::int32_t width, std::int32_t height,
                             std::uint32_t colour);

  // The user typing character into an edit text: the host asks the filter
  // first; true when the character went in.
  bool Type(TW_Control control, char character);

  TestHost();
  ~TestHost();
  TW_Dialog Dialog();
  TW_Control Add(std::int32_t id, std::int32_t type, std::int32_t value = 0, const std::string& text = "");
  TestControl& Of(TW_Control control);
  TestSurface& SurfaceOf(TW_ImageBuffer buffer);
};

// The host the doubles answer for; one at a time.
TestHost& Host();
