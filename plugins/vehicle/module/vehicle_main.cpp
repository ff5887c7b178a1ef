// The vehicle plug-in's selector table and handlers.
#include <cstring>
#include <memory>

#include "plugins/kit/library_services.h"
#include "plugins/kit/plugin_shell.h"
#include "plugins/vehicle/source/vehicle_dialog.h"
#include "plugins/vehicle/source/vehicle_tag.h"

namespace {

// Writes a counted string: the length in byte 0, the characters after it, no terminator. "Vehicle"
// becomes 7 and seven letters. The length has one byte, so a text must stay within 255 characters
// and within the record's field.
void SetText(std::uint8_t* counted, const char* text) {
  const std::size_t n = std::strlen(text);
  counted[0] = std::uint8_t(n);
  std::memcpy(counted + 1, text, n);
}

// The handlers without a result of their own end with this, which hands back the error already
// held in the call.
std::int32_t CallError(PlugInCallContext& call) { return call.savedError; }

std::int32_t Nothing(PlugInCallContext& call) { return CallError(call); }

std::int32_t Init(PlugInCallContext& call) {
  // Called for its effect alone; the handler needs nothing from the record.
  CVehicleTag::Get();
  return CallError(call);
}

// Handed to DestroyVehicleTag as its question whether the record must outlive the call. True means
// a dialog is still editing it: FinishLive has then marked that dialog, and Interface deletes the
// record once the dialog's Run has returned.
bool KeptByOpenDialog(CVehicleTag& tag) {
  CVehicleDialog* open = CVehicleDialog::Editing(tag);
  if (!open) return false;
  open->FinishLive();
  return true;
}

std::int32_t Finish(PlugInCallContext& call) {
  DestroyVehicleTag(KeptByOpenDialog);
  return CallError(call);
}

// Fills the caller's record in place and returns 0, not the saved error.
std::int32_t Info(PlugInCallContext& call) {
  auto* record = static_cast<PlugInInfoRecord*>(call.record);
  record->id = kVehicleSignature;
  record->version = 1;
  SetText(record->name, "Vehicle");
  SetText(record->rights, "Copyright the Vehicle developers. All rights reserved.");
  SetText(record->author, "Finds a chassis and wheels among its children for the rigid-body simulation");
  SetText(record->description, "Vehicle Controller");
  record->flags = 0x4000000F;
  return 0;
}

std::int32_t Interface(PlugInCallContext& call) {
  CVehicleTag* tag = CVehicleTag::Get();
  if (!tag) return CallError(call);
  // One settings dialog per vehicle: a second would edit the record under
  // the first one's feet.
  if (CVehicleDialog::Editing(*tag)) return CallError(call);
  // The first opening of a fresh vehicle gives just the notice; the settings come with the next
  // one.
  if (tag->fresh) {
    tag->fresh = false;
    PlugInShell_Alert(kVehicleNoticeLayout,
                      "The Vehicle plug-in prepares proxy shapes (chassis & wheels) for Bullet simulation. Please link "
                      "child objects to the plug-in and then open it at frame 0",
                      "");
  } else {
    // On the heap so that it can be destroyed at a chosen moment, before the tag it refers to.
    auto dialog = std::make_unique<CVehicleDialog>(*tag);
    const bool confirmed = dialog->Run();
    // Asked before the confirmation counts: a 'FINI' handled while Run was active leaves the tag
    // to this function, and nothing may be committed to the block any more.
    if (dialog->LiveFinished()) {
      // Ended meanwhile: the instance's block and group are the host's no more.
      dialog.reset();
      // The dialog holds a reference to the tag, so the tag goes second.
      delete tag;
      return CallError(call);
    }
    if (confirmed) {
      // The dialog edited a copy. The layout step on that copy comes before the tag takes its
      // fields, and the commit comes last so that it works from the finished record.
      dialog->working.TakeLayoutFrom(*tag);
      tag->TakeFieldsFrom(dialog->working);
      tag->CommitChannels();
    } else {
      // The tag still has its old values here, since the edits were made in the copy.
      PlugInShell_SetError(kPlugInCanceledErr);
    }
  }
  // Reached after the notice, a confirmation and a cancel alike, as the dialog's preview choices
  // affect the generated geometry.
  ResetGeneratedGeometry();
  return CallError(call);
}

std::int32_t InitChannels(PlugInCallContext& call) {
  if (CVehicleTag* tag = CVehicleTag::Get()) tag->DeclareChannels();
  return CallError(call);
}

std::int32_t LoadChannels(PlugInCallContext& call) {
  if (CVehicleTag* tag = CVehicleTag::Get()) tag->ReadChannels();
  return CallError(call);
}

std::int32_t SetModel(PlugInCallContext& call) {
  PlugInShell_SetModel(*static_cast<const PlugInSetModelRecord*>(call.record));
  ResetGeneratedGeometry();
  return CallError(call);
}

std::int32_t Generate(PlugInCallContext& call) {
  CVehicleTag* tag = CVehicleTag::Get();
  // Generation has its own result, which replaces the saved error when there is a record.
  return tag ? tag->Generate() : CallError(call);
}

constexpr std::uint32_t Size(std::size_t n) { return std::uint32_t(n); }
constexpr std::uint32_t kWithTwoWords = Size(sizeof(PlugInCallHeader) + 8);

// Each row pairs a selector with the size of its record, header included, and its handler. A
// selector that needs no work still has a row, with Nothing.
const PlugInSelectorEntry kEntries[] = {
    {kPlugIn_CHEK, Size(sizeof(PlugInCheckRecord)), Nothing},
    {kPlugIn_INIT, Size(sizeof(PlugInPlainRecord)), Init},
    {kPlugIn_FINI, Size(sizeof(PlugInPlainRecord)), Finish},
    {kPlugIn_INFO, Size(sizeof(PlugInInfoRecord)), Info},
    {kPlugIn_INTF, Size(sizeof(PlugInPlainRecord)), Interface},
    {kPlugIn_ICHN, Size(sizeof(PlugInChannelsRecord)), InitChannels},
    {kPlugIn_LCHN, Size(sizeof(PlugInLoadChannelsRecord)), LoadChannels},
    {kPlugIn_SETM, Size(sizeof(PlugInSetModelRecord)), SetModel},
    {kPlugIn_GENM, Size(sizeof(PlugInGenerateModelRecord)), Generate},
    {kPlugIn_ABOU, Size(sizeof(PlugInPlainRecord)), Nothing},
    {kPlugIn_FCHN, Size(sizeof(PlugInPlainRecord)), Nothing},
    {kPlugIn_UCHN, Size(sizeof(PlugInChannelsRecord)), Nothing},
    {kPlugIn_BMAP, kWithTwoWords, Nothing},
    {kPlugIn_GATR, kWithTwoWords, Nothing},
    {kPlugIn_GBLR, kWithTwoWords, Nothing},
    {kPlugIn_GINF, kWithTwoWords, Nothing},
    {kPlugIn_RMAP, kWithTwoWords, Nothing},
    {kPlugIn_TMAP, kWithTwoWords, Nothing},
    // The vehicle gives no gallery information.
    {kPlugIn_PINF, Size(sizeof(PlugInNoticeRecord)), Nothing},
};

bool NeedsResources(std::uint32_t selector) { return selector == kPlugIn_INIT || selector == kPlugIn_INTF; }

const PlugInShellTable kTable{kEntries, sizeof kEntries / sizeof kEntries[0], nullptr, "Vehicle", NeedsResources};

}  // namespace

const PlugInShellTable& PlugInShell_Table() { return kTable; }
