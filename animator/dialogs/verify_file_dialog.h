#pragma once
// The missing-file dialog: a file a project refers to is not where it was.
// The user locates it (with the open dialog that suits its kind), leaves the
// reference as it is or drops it (each once, or for the rest of the load),
// or gives up the load.
#include <cstdint>

#include "animator/dialogs/modal_ask.h"
#include "animator/dialogs/verify_file_services.h"
#include "animator/media/vid_file_locator.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"

enum VerifyFileKind : std::uint32_t {
  kVerifyKindModel = 1,
  kVerifyKindImage = 2,
  kVerifyKindSound = 3,
  kVerifyKindTexture = 4,
  kVerifyKindPlugIn = 5,
  kVerifyKindModelPlugIn = 6,
  kVerifyKindFlarePlugIn = 7,
  kVerifyKindPhotonMap = 8,
};

class DFWModalVerifyFile : public DFWModalBase {
 public:
  static constexpr std::int32_t kLayout = 315;
  static constexpr std::int32_t kCancelItem = 4, kSkipItem = 5, kSkipAllItem = 6, kDropItem = 7, kDropAllItem = 8,
                                kMessageItem = 10;

  DFWModalVerifyFile(std::uint32_t kind, const FWString& fileName);
  void SetUp(const VideoImage::Vid_FileLocator& source, const FWString& first, const FWString& second, bool skipOff,
             bool dropOff);
  bool DoControl(FWEventHandler* control) override;
  void DrawUserView(FWDrawContext* context, FWView* view) override;

  VerifyFileResult Action() const { return action_; }
  const VideoImage::Vid_FileLocator& Located() const { return located_; }
  const FWString& Message() const { return message_; }

 protected:
  // Locates the file; the dialog stays open until a usable one is chosen.
  bool AcceptOK(FWView* button) override;

 private:
  bool Locate();

  std::uint32_t kind_;
  VideoImage::Vid_FileLocator located_;
  FWStr<255> message_;
  VerifyFileResult action_ = kVerifyCancel;
  FWStr<255> fileName_;
};

// The action; an empty source is left as it is (kVerifySkip) without a
// dialog.  On kVerifyLocated the source names the located file.
VerifyFileResult AskVerifyFile(VideoImage::Vid_FileLocator& source, const FWString& first, const FWString& second,
                               std::uint32_t kind, bool skipOff, bool dropOff);
// Only locating and Cancel.
VerifyFileResult AskLocateFile(VideoImage::Vid_FileLocator& source, const FWString& first, const FWString& second,
                               std::uint32_t kind);
VerifyFileResult AskVerifyFileLocator(Atlas::FS_Locator& file, const FWString& first, const FWString& second,
                                      std::uint32_t kind, bool skipOff, bool dropOff);
VerifyFileResult AskLocateFileLocator(Atlas::FS_Locator& file, const FWString& first, const FWString& second,
                                      std::uint32_t kind);
