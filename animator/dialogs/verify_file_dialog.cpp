/*
 * Asks what to do about a file that cannot be found: look for it, skip it, drop it or give up.
 * SetUp builds the message and resets the answer, then the dialog runs until a button stores an
 * action or OK leads to an accepted file. Locating opens the file question that suits the kind,
 * and a refusal there returns to this dialog. The Ask functions wrap this for the two locator
 * types and write the caller's locator only when a file was located.
 */
#include "animator/dialogs/verify_file_dialog.h"

#include <string_view>

#include "animator/dialogs/open_file_dialogs.h"
#include "animator/dialogs/photon_map_file_services.h"
#include "animator/files/object_file_import.h"
#include "animator/plugin_host/plugin_file_services.h"
#include "animator/shell/dialog_helpers.h"
#include "base/substitute_params.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"

using Atlas::FS_Locator;
using VideoImage::Vid_FileLocator;

namespace {

constexpr std::int16_t kMessageList = 25508, kMessageEntry = 1;

// An empty plug-in slot answers false, the same as a cancelled question. The array reference takes
// exactly four characters and the closing zero, so a code of another length does not compile.
bool AskForPlugIn(FS_Locator& file, const char (&type)[5], const FWString& name) {
  PlugInFileServices* plugIns = PlugInFileQuestions::Get();
  return plugIns && plugIns->AskForPlugInFile(file, Atlas::MakeFourCC(type), name);
}

}  // namespace

DFWModalVerifyFile::DFWModalVerifyFile(std::uint32_t kind, const FWString& fileName)
    : DFWModalBase(kLayout), kind_(kind), fileName_(fileName) {
  // Has the message item drawn through DrawUserView, as its text is made at run time and needs its
  // own font.
  DrawsItem(kMessageItem);
}

// Has to run before the dialog does: it sets the message, clears the last located file and sets
// which buttons can be used.
void DFWModalVerifyFile::SetUp(const Vid_FileLocator& source, const FWString& first, const FWString& second,
                               bool skipOff, bool dropOff) {
  const FS_Locator& file = source.Locator();
  // The place: the folder that held the file (here every path starts at
  // the one root, which would tell the user nothing).
  FWDynamicString leaf, place("Unknown");
  const std::uint32_t n = file.Count();
  if (n > 0) {
    leaf = file.Leaf();
    // The next-to-last part is the folder: "/media/a.png" gives "media". A path of a single part
    // has no folder, so that part serves as both name and place.
    place = file.At(n > 1 ? n - 2 : 0);
  }
  // One pass: a name read from the project keeps any "^n" it holds.
  message_.SetFromStringList(kMessageList, kMessageEntry);
  // In order these replace ^0 to ^3: opening words, file name, place, closing words.
  FWSubstituteParams(message_, {&first, &leaf, &place, &second});
  located_.Clear();
  // Any way of closing that stores no other action then counts as giving up.
  action_ = kVerifyCancel;
  Dialog_SetControlActive(this, kSkipItem, !skipOff);
  Dialog_SetControlActive(this, kSkipAllItem, !skipOff);
  Dialog_SetControlActive(this, kDropItem, !dropOff);
  Dialog_SetControlActive(this, kDropAllItem, !dropOff);
}

bool DFWModalVerifyFile::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  // A handler that is no view gets item 0, which matches no case and goes to the base class. Past
  // the switch, view is therefore never null.
  const std::int32_t item = view ? view->GetItemId() : 0;
  VerifyFileResult action = kVerifyCancel;
  switch (item) {
    case kSkipItem: action = kVerifySkip; break;
    case kSkipAllItem: action = kVerifySkipAll; break;
    case kDropItem: action = kVerifyRemove; break;
    case kDropAllItem: action = kVerifyRemoveAll; break;
    default: return DFWModalBase::DoControl(control);
  }
  // A press on a dimmed button is used up here, without an answer and without reaching the base
  // class.
  if (view->IsDisabled()) return true;
  // Ends as Cancel does: no OK, the stored action is the answer.
  action_ = action;
  Cancel();
  return true;
}

void DFWModalVerifyFile::DrawUserView(FWDrawContext* context, FWView* view) {
  if (!context || !view || view->GetItemId() != kMessageItem) return;
  // Puts the context's font back on every way out, so the change below does not reach items drawn
  // later.
  FWFontSaver font(context);
  if (!IsNonUSLocale()) context->SetFont(FWFontSpec{-1, 10, 0});
  context->DrawStringInBox(view->GetFrame(), std::string_view(message_.CString(), message_.Length()));
}

// Returning false keeps the dialog open, so after a cancelled or refused file the user can try
// again or choose another button.
bool DFWModalVerifyFile::AcceptOK(FWView*) {
  if (!Locate()) return false;
  action_ = kVerifyLocated;
  return true;
}

// Each case either fills file or returns false, and located_ is set only after the switch. A
// failed try thus leaves nothing half stored.
bool DFWModalVerifyFile::Locate() {
  FS_Locator file;
  switch (kind_) {
    case kVerifyKindModel: {
      // The order matters: Run fills in the path that IsObjectFile then examines. A file picked
      // but not recognised fails just like a cancelled question.
      if (!OpenObjectFileOptions(&fileName_).Run(file) || !IsObjectFile(file)) return false;
      file.SetKind(Atlas::MakeFourCC("FACT"));
      break;
    }
    case kVerifyKindImage: {
      Vid_FileLocator image;
      if (!AskForImageFile(image, &fileName_)) return false;
      file = image.Locator();
      break;
    }
    case kVerifyKindSound:
      if (!AskForSoundFile(file)) return false;
      break;
    case kVerifyKindTexture: {
      Vid_FileLocator texture;
      if (!AskForTextureFileTitled(texture, fileName_)) return false;
      file = texture.Locator();
      break;
    }
    case kVerifyKindPlugIn:
      if (!AskForPlugIn(file, "????", fileName_)) return false;
      break;
    case kVerifyKindModelPlugIn:
      if (!AskForPlugIn(file, "TWPM", fileName_)) return false;
      break;
    case kVerifyKindFlarePlugIn:
      if (!AskForPlugIn(file, "TWPF", fileName_)) return false;
      break;
    case kVerifyKindPhotonMap: {
      PhotonMapFileServices* maps = PhotonMapFileQuestions::Get();
      if (!maps || !maps->AskForPhotonMapFile(file, fileName_)) return false;
      break;
    }
    // A kind not listed cannot be located, but the dialog's other buttons still work.
    default: return false;
  }
  located_.SetSource(file, false);
  return true;
}

VerifyFileResult AskVerifyFile(Vid_FileLocator& source, const FWString& first, const FWString& second,
                               std::uint32_t kind, bool skipOff, bool dropOff) {
  // An empty source has nothing to look for and is skipped without a dialog, even if skipOff is
  // set.
  if (source.GetMode() == Vid_FileLocator::kEmpty) return kVerifySkip;
  UserCursorScope arrow(1);
  FWDynamicString name;
  if (!source.Locator().IsEmpty()) name = source.Locator().Leaf();
  DFWModalVerifyFile dialog(kind, name);
  dialog.SetUp(source, first, second, skipOff, dropOff);
  dialog.RunModal();
  // Sent while the dialog still exists, since its address goes along as the sender.
  Dependable::Changed(&dialog, kClosingMessage);
  const VerifyFileResult action = dialog.Action();
  if (action == kVerifyLocated) source = dialog.Located();
  return action;
}

// With both pairs of buttons dimmed, what remains is a located file or Cancel, apart from the skip
// that an empty source gets.
VerifyFileResult AskLocateFile(Vid_FileLocator& source, const FWString& first, const FWString& second,
                               std::uint32_t kind) {
  return AskVerifyFile(source, first, second, kind, true, true);
}

VerifyFileResult AskVerifyFileLocator(FS_Locator& file, const FWString& first, const FWString& second,
                                      std::uint32_t kind, bool skipOff, bool dropOff) {
  // The question works on this copy, so the caller's locator stays as it was unless a file is
  // located.
  Vid_FileLocator source(file, false);
  const VerifyFileResult action = AskVerifyFile(source, first, second, kind, skipOff, dropOff);
  if (action == kVerifyLocated) source.GetLocator(file);
  return action;
}

VerifyFileResult AskLocateFileLocator(FS_Locator& file, const FWString& first, const FWString& second,
                                      std::uint32_t kind) {
  return AskVerifyFileLocator(file, first, second, kind, true, true);
}
