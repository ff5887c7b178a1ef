// Image buffers, images loaded through the image engines, shared pictures
// of the plug-in's resource file, cursors and timers.
#include "animator/media/image_file_dialog_services.h"
#include "animator/media/vid_cache_registry.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_registry.h"
#include "animator/plugin_host/api/api_support.h"
#include "animator/plugin_host/api/tests/host_api_fixture.h"
#include "base/files/fs_file_types.h"
#include "framework/draw/disk_image.h"
#include "framework/event.h"
#include "framework/event_manager.h"
#include "framework/idle.h"

#include <fstream>

namespace host_api_test {
namespace {

// Stands in for the user at the file dialog: an empty choice is a cancel, any other is the path
// picked. The asked count shows whether loading opened the dialog at all.
class ScriptedImageDialog : public ImageFileDialogServices {
 public:
  bool AskForImageFile(VideoImage::Vid_FileLocator& source) override {
    ++asked;
    // A cancel leaves the source untouched.
    if (chosen.empty()) return false;
    source = Atlas::FS_Locator(chosen.c_str());
    return true;
  }
  std::string chosen;
  int asked = 0;
};

class Images : public HostApiTest {
 protected:
  void SetUp() override {
    HostApiTest::SetUp();
    Atlas::FS_RegisterFileType(Atlas::MakeFourCC("BMP "), "bmp", Atlas::MakeFourCC("TWAR"));
    VideoImage::Vid_RegisterEngines();
    fs::copy_file((fs::path(TEST_DATA_DIR) / "../../../../media/tests/data/bmp_24.bmp").lexically_normal(),
                  dir_ / "picture.bmp");
    ImageFileDialog::Install(&dialog);
  }
  void TearDown() override {
    // The dialog double is a member of this fixture, so it is uninstalled before the fixture goes
    // away.
    ImageFileDialog::Install(nullptr);
    VideoImage::Vid_CacheDisposeAll();
    VideoImage::Vid_DisposeInventories();
    HostApiTest::TearDown();
  }
  ScriptedImageDialog dialog;
};

TEST_F(Images, ABufferHasTheBoundsItWasMadeWithAndRowsOfItsWidth) {
  const TW_Rect bounds{0, 0, 64, 32};
  TW_ImageBuffer image = TW_MakeImageBuffer(&bounds);
  ASSERT_NE(image, nullptr);
  TW_Rect got{};
  TW_GetBufferBounds(image, &got);
  EXPECT_EQ(TW_AreRectsEqual(&got, &bounds), 1);
  // At least 64 pixels of 4 bytes, 256 in all; a row may be longer than that.
  EXPECT_GE(TW_GetBufferRowBytes(image), 256);
  EXPECT_NE(TW_GetBufferBaseAddress(image), nullptr);
  void* world = nullptr;
  // The two failures differ: -2 for a live buffer, which has no such world to give, and -1 for a
  // handle that names nothing.
  EXPECT_EQ(TW_ImageBufferToGWorld(image, &world), -2);
  EXPECT_EQ(TW_ImageBufferToGWorld(nullptr, &world), -1);
  TW_DestroyImageBuffer(image);
  // The handle is dead after the destroy, so the getter answers 0 instead of reading the old
  // buffer.
  EXPECT_EQ(TW_GetBufferRowBytes(image), 0);
  // The left and right edges are both 5, so the rectangle has height but no width, and no buffer
  // is made.
  const TW_Rect empty{5, 5, 5, 9};
  EXPECT_EQ(TW_MakeImageBuffer(&empty), nullptr);
  EXPECT_EQ(TW_MakeImageBuffer(nullptr), nullptr);
}

TEST_F(Images, LoadingTakesTheReferencesFileOrTheDialogsChoice) {
  // Starts at a value that none of the calls is expected to give, so a call that forgot to write
  // its error would show.
  std::int32_t error = 99;
  // Without a variable there is nowhere to return a choice, so this fails with -5 and does not ask
  // the user: the dialog count below is 1 after two calls.
  EXPECT_EQ(TW_LoadImageBuffer(nullptr, 0, &error), nullptr);
  EXPECT_EQ(error, -5);

  // The dialog cancelled: nothing, -1, the variable still null.
  TW_FileRef variable = nullptr;
  EXPECT_EQ(TW_LoadImageBuffer(&variable, 0, &error), nullptr);
  EXPECT_EQ(error, -1);
  EXPECT_EQ(variable, nullptr);
  EXPECT_EQ(dialog.asked, 1);

  // A reference the engines read.
  TW_FileRef file = ScratchFile("picture", Atlas::MakeFourCC("BMP "), "bmp");
  TW_ImageBuffer image = TW_LoadImageBuffer(&file, 0, &error);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(error, 0);
  TW_Rect bounds{};
  TW_GetBufferBounds(image, &bounds);
  EXPECT_GT(TW_GetRectWidth(&bounds), 0);
  TW_DestroyImageBuffer(image);

  // A file no engine reads.
  std::ofstream(dir_ / "junk.bmp") << "not a picture";
  TW_FileRef junk = ScratchFile("junk", Atlas::MakeFourCC("BMP "), "bmp");
  // The reference is good and the file exists, but its contents are no picture. That is -4, apart
  // from the -1 of a cancel.
  EXPECT_EQ(TW_LoadImageBuffer(&junk, 0, &error), nullptr);
  EXPECT_EQ(error, -4);

  // The dialog's choice comes back as a new reference of the plug-in's.
  dialog.chosen = (dir_ / "picture.bmp").string();
  // The variable is still null from the cancelled call, so the dialog is asked again. The error
  // pointer may be null as well.
  image = TW_LoadImageBuffer(&variable, 0, nullptr);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(variable, nullptr);
  // The new reference holds the whole file name, extension included, and has no type, unlike one
  // made with a type and extension.
  EXPECT_EQ(CopyOut([&](char* b, std::int32_t* l) { TW_GetFileName(variable, b, l); }), "picture.bmp");
  EXPECT_EQ(TW_GetFileRefType(variable), 0u);
  TW_DestroyImageBuffer(image);
  // The reference from the dialog is the caller's to free, separately from the image.
  TW_DestroyFileRef(variable);
  TW_DestroyFileRef(file);
  TW_DestroyFileRef(junk);
}

TEST_F(Images, TwoDiskImagesShareOnePictureThatOutlivesEitherAndIsNoBufferToFree) {
  TW_ResourceFileRef resources = OpenProbeResources();
  TW_DiskImageRef first = TW_MakeDiskImage(resources, Atlas::MakeFourCC("PICT"), 128);
  TW_DiskImageRef second = TW_MakeDiskImage(resources, Atlas::MakeFourCC("PICT"), 128);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(TW_MakeDiskImage(resources, Atlas::MakeFourCC("PICT"), 999), nullptr);
  EXPECT_EQ(TW_MakeDiskImage(nullptr, Atlas::MakeFourCC("PICT"), 128), nullptr);
  EXPECT_EQ(DiskImage::UserCount(128, Atlas::MakeFourCC("PICT")), 2u);
  TW_ImageBuffer a = TW_GetDiskImageBuffer(first), b = TW_GetDiskImageBuffer(second);
  // Two handles, one object behind them: the picture is shared, not loaded twice.
  EXPECT_EQ(HostApi::Object<ImageBuffer>(HostApi::kImageBufferKind, a),
            HostApi::Object<ImageBuffer>(HostApi::kImageBufferKind, b));
  // Freeing the lent picture as a buffer does nothing.
  TW_DestroyImageBuffer(b);
  TW_Rect bounds{};
  TW_GetBufferBounds(b, &bounds);
  // The width can still be read through the handle, so the destroy above left the picture alone.
  EXPECT_EQ(TW_GetRectWidth(&bounds), 8);
  // The first disk image takes the buffer handle it lent with it. The picture stays, because the
  // second still uses it.
  TW_DestroyDiskImage(first);
  EXPECT_EQ(TW_GetBufferRowBytes(a), 0);  // gone with its handle
  // The other still draws.
  const TW_Rect target{0, 0, 8, 6};
  TW_ImageBuffer canvas = TW_MakeImageBuffer(&target);
  TW_Context context = TW_MakeContextForImageBuffer(canvas);
  TW_DrawImage(context, b, &bounds, &target);
  const auto* pixels = static_cast<const std::uint32_t*>(TW_GetBufferBaseAddress(canvas));
  // Only the lower 24 bits are compared; the top byte is not part of the colour.
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xC82814u);
  TW_DestroyContext(context);
  TW_DestroyImageBuffer(canvas);
  TW_DestroyDiskImage(second);
  // The count reaches 0 only when the last user is gone.
  EXPECT_EQ(DiskImage::UserCount(128, Atlas::MakeFourCC("PICT")), 0u);
  TW_CloseResourceFile(resources);
}

TEST_F(Images, CursorsComeFromColourCursorsAndNullIsTheArrow) {
  TW_ResourceFileRef resources = OpenProbeResources();
  TW_Cursor cursor = TW_MakeCursor(3000);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(TW_MakeCursor(4321), nullptr);
  TW_SetCursor(cursor);
  EXPECT_NE(ws->CurrentImageCursor(), 0u);
  // Null clears the image cursor and brings back the system arrow. This comes before the destroy,
  // so the cursor is no longer the current one when it is freed.
  TW_SetCursor(nullptr);
  EXPECT_EQ(ws->CurrentImageCursor(), 0u);
  EXPECT_EQ(ws->CurrentCursor(), FWSystemCursor::kArrow);
  TW_DestroyCursor(cursor);
  TW_CloseResourceFile(resources);
}

// --- Timers.

int gFired = 0;
// The answer depends on the extra data, read back through the handle the function is given.
std::int32_t CountFire(TW_Timer timer) {
  ++gFired;
  return TW_GetTimerExtraData(timer) == 5 ? 0 : 1;
}
// Frees the timer from inside its own call, so the host must not use the timer after the function
// returns.
std::int32_t DestroySelf(TW_Timer timer) {
  ++gFired;
  TW_DestroyTimer(timer);
  return 0;
}

using Timers = HostApiTest;

// Takes messages (the virtual clock jumps to the next timer; the
// program's own timers run too) until the plug-in's function ran once more.
// Handles the next message; false once the loop would quit.
bool Step() {
  FWNativeMessage m;
  FWGetWindowSystem().GetMessage(m);
  FWEvent e;
  bool keep = true;
  TranslateNativeMessage(m, &e, keep);
  return m.kind != FWNativeKind::kQuit;
}

void WaitForTimer() {
  const int fired = gFired;
  // The limit of 1000 messages ends the wait for a timer that never fires, so the count check
  // after it fails instead of the test hanging.
  for (int i = 0; i < 1000 && gFired == fired && Step(); ++i) {
  }
}

// Lets every timer due within the time run.
void RunFor(FWHeadlessWindowSystem* ws, std::uint64_t ms) {
  // The clock moves only in steps, so it may pass the end: with an end of 100 and the next timer
  // due at 120, it stops at 120.
  const std::uint64_t end = ws->NowMs() + ms;
  while (ws->NowMs() < end && Step()) {
  }
}

TEST_F(Timers, APeriodicTimerStartedTwiceIsRegisteredOnceAndAOneShotFiresOnce) {
  gFired = 0;
  TW_Timer timer = TW_MakeTimer();
  ASSERT_NE(timer, nullptr);
  TW_SetTimerFunction(timer, CountFire);
  TW_SetTimerExtraData(timer, 5);
  EXPECT_EQ(TW_GetTimerExtraData(timer), 5);
  // The program has timers of its own, so the checks compare with this count and not with zero.
  const std::size_t before = ws->TimerIds().size();
  EXPECT_EQ(TW_StartPeriodicTimer(timer, 20), 0);
  EXPECT_EQ(TW_StartPeriodicTimer(timer, 20), 0);
  EXPECT_EQ(ws->TimerIds().size(), before + 1);
  WaitForTimer();
  WaitForTimer();
  EXPECT_EQ(gFired, 2);
  EXPECT_EQ(TW_StopTimer(timer), 0);
  EXPECT_EQ(ws->TimerIds().size(), before);

  gFired = 0;
  EXPECT_EQ(TW_StartOneShotTimer(timer, 5), 0);
  // Long enough for twenty periods of 5 ms, so a timer that repeated would be counted more than
  // once.
  RunFor(ws, 100);
  EXPECT_EQ(gFired, 1);
  EXPECT_EQ(ws->TimerIds().size(), before);
  // A negative delay is refused with -1.
  EXPECT_EQ(TW_StartOneShotTimer(timer, -1), -1);
  TW_DestroyTimer(timer);
  // The 5 stored above is gone with the timer.
  EXPECT_EQ(TW_GetTimerExtraData(timer), 0);
}

TEST_F(Timers, ATimerWithoutAFunctionFiresHarmlesslyAndOneMayFreeItselfWhenFired) {
  gFired = 0;
  TW_Timer silent = TW_MakeTimer();
  const std::size_t before = ws->TimerIds().size();
  TW_StartOneShotTimer(silent, 5);
  RunFor(ws, 50);
  EXPECT_EQ(gFired, 0);
  // With no function to count calls, the registration disappearing is the sign that the timer
  // fired.
  EXPECT_EQ(ws->TimerIds().size(), before);  // it fired, once
  TW_DestroyTimer(silent);

  TW_Timer self = TW_MakeTimer();
  TW_SetTimerFunction(self, DestroySelf);
  TW_StartPeriodicTimer(self, 5);
  WaitForTimer();
  EXPECT_EQ(gFired, 1);
  // Freeing a running periodic timer also ends its registration, even from within its own
  // function.
  EXPECT_EQ(ws->TimerIds().size(), before);
  EXPECT_EQ(TW_StartPeriodicTimer(self, 5), 0);  // freed: nothing to start
  EXPECT_EQ(ws->TimerIds().size(), before);
}

}  // namespace
}  // namespace host_api_test
