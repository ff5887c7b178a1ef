/*
 * Loads envelope files into the path window's channels and saves the edited curve as one, both
 * from the edit popup. A load reads the whole file into one curve before it opens its undo step,
 * then gives each target a copy of its own, fitted to the unit and, if the user agrees, the type
 * of the channel's main curve. The copy replaces that curve, or is pasted over the view's time
 * range by way of the view's clip curve. Changed channels are settled one by one and the change is
 * posted once.
 */
#include "animator/views/timeline/path_envelopes.h"

#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/fcurve_edit.h"
#include "animator/dialogs/open_file_dialogs.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/envelope_stream.h"
#include "animator/interchange/lightwave/lightwave_envelopes.h"
#include "animator/interchange/lightwave/lightwave_import_exception.h"
#include "animator/layout/layout_undo_step.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/app_services.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "animator/views/timeline/path_channel_list.h"
#include "animator/views/timeline/path_popups.h"
#include "base/counted_alloc.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"
#include "base/token_file.h"
#include "framework/channel_tree.h"
#include "framework/file_dialogs.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "framework/resource_popup_menus.h"

namespace {

constexpr std::int32_t kEditMenu = 553;
enum EditItem : std::int32_t { kLoadReplacing = 1, kLoadInserting = 2, kSaveCurve = 4, kSaveSelection = 5 };
constexpr std::int16_t kAlerts = 25102, kLockedChannel = 47, kFileNotRead = 44, kConvertEnvelope = 258,
                       kNotSaved = 260;
constexpr std::int16_t kTitles = 25115, kProposedName = 25, kNames = 30000, kSaveTitle = 34;

// Items 1 and 2 with rows selected; 4 and 5 with exactly one.
class EditItems : public FWMenuPopupPrep {
 public:
  explicit EditItems(std::size_t selected) : selected_(selected) {}
  void Prepare(FWPopupMenu* popup) override {
    FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
    if (!menu) return;
    // Menu positions count from 0 while the popup's answer counts from 1, so items 1 and 2 sit at
    // 0 and 1, and items 4 and 5 at 3 and 4.
    for (std::int32_t i : {0, 1}) menu->SetItemEnabled(i, selected_ > 0);
    for (std::int32_t i : {3, 4}) menu->SetItemEnabled(i, selected_ == 1);
  }

 private:
  std::size_t selected_;
};

// Rows whose id leads to no channel are left out, so the result can be shorter than the selection.
std::vector<Channel*> SelectedChannels(const FCurveView& view, PathChannelList& rows) {
  std::vector<Channel*> channels;
  for (FWChannelItem* item : rows.Items())
    if (item->IsSelected())
      if (Channel* c = CurveSet_Channel(view.curveSet, item->GetId())) channels.push_back(c);
  return channels;
}

// The table is indexed by the curve type itself, so its order must follow the type constants from
// 0 up to CurveWeightedBezier. CurveSpeed has no entry in it.
const char* TypeName(int type) {
  static const char* const kNamesOfTypes[] = {"linear", "spline", "TCB", "step", "Hermite", "Bezier",
                                              "weighted Bezier"};
  if (type == CurveSpeed) return "speed";
  return type >= 0 && type <= CurveWeightedBezier ? kNamesOfTypes[type] : "unknown";
}

// Asked once per load: whether the envelope takes the channels' type.
class TypeQuestion {
 public:
  // Equal types give false without asking. The first mismatch puts the question, and its answer
  // stands for the rest of the load: with a Bezier file and targets of linear and then spline
  // type, the text names Bezier and linear, and the same answer serves the spline channel. Without
  // a feedback service nothing is converted.
  bool Convert(int fileType, int channelType) {
    if (fileType == channelType) return false;
    if (!asked_) {
      asked_ = true;
      FWDynamicString text;
      text.SetFromStringList(kAlerts, kConvertEnvelope);
      text.SubstituteParam(FWDynamicString(TypeName(fileType)), 0);
      text.SubstituteParam(FWDynamicString(TypeName(channelType)), 1);
      UserFeedbackServices* ask = UserFeedback::Get();
      convert_ = ask && ask->AskYesNo(text);
    }
    return convert_;
  }

 private:
  bool asked_ = false, convert_ = false;
};

// A native envelope, or a LightWave envelope text ("LWEN", keys at frames).
bool ReadEnvelopeFile(const Atlas::FS_Locator& file, CurveBlock* loaded) {
  // A pipe or a device of the name would hold the load on its open or its
  // reads: it holds no envelope.  A missing file still raises.
  if (Atlas::FS_FileExists(file) && !Atlas::FS_IsRegularFile(file)) return false;
  Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
  char head[4] = {};
  const std::uint32_t size = stream.GetSize();
  if (size >= 4) stream.Read(head, 4);
  // The four bytes were read only to tell the formats apart; both readers are given the stream
  // from its start.
  stream.SetPosition(0);
  if (size >= 4 && std::memcmp(head, "LWEN", 4) == 0) {
    TokenFile tokens(stream);
    return LightWaveEnvelopeImport(tokens, size, 1, loaded);
  }
  return EnvelopeStream_Read(stream, loaded);
}

}  // namespace

bool PathEnvelope_Save(FCurveView& view, bool selectionOnly, const Atlas::FS_Locator& file) {
  CurveBlock* shown = view.active ? Channel_EditCurve(view.active) : nullptr;
  if (!shown) return false;
  CurveBlock part;
  if (selectionOnly && !FCurve_CopySelection(shown, view.timeFrom, view.timeTo, true, &part)) return false;
  try {
    Atlas::FS_SafeSave save(file, Atlas::kStrmWrite);
    EnvelopeStream_Write(save.Stream(), selectionOnly ? &part : shown);
    save.Commit();
  } catch (const std::exception& failure) {
    const auto* fs = dynamic_cast<const Atlas::FS_Exception*>(&failure);
    PathWindow_Note(kNotSaved, fs ? fs->Reason() : failure.what());
    return false;
  }
  return true;
}

bool PathEnvelope_Load(FCurveView& view, PathChannelList& rows, bool replace, const Atlas::FS_Locator& file) {
  std::vector<Channel*> targets = SelectedChannels(view, rows);
  if (targets.empty()) return false;
  // A single row stands for the channel being edited, so the view's pointer takes the place of the
  // channel found by the row's id. With none active the load is refused as locked.
  if (targets.size() == 1) {
    if (!view.active) {
      PathWindow_Note(kLockedChannel);
      return false;
    }
    targets = {view.active};
  }
  if (!PathChannels_DropLocked(targets)) return false;
  CurveBlock loaded;
  try {
    if (!ReadEnvelopeFile(file, &loaded)) {
      PathWindow_Note(kFileNotRead, "it holds no envelope");
      return false;
    }
  } catch (const std::exception& failure) {
    const auto* fs = dynamic_cast<const Atlas::FS_Exception*>(&failure);
    PathWindow_Note(kFileNotRead, fs ? fs->Reason() : "the envelope is damaged");
    return false;
  } catch (const LightWaveImportException&) {
    PathWindow_Note(kFileNotRead, "the envelope is damaged");
    return false;
  } catch (const Atlas::AllocException&) {
    PathWindow_Note(kFileNotRead, "there is not enough memory");
    return false;
  }
  TypeQuestion question;
  bool changed = false;
  // Opened only after the file has been read and checked, so the failures above leave no undo step
  // behind.
  LayoutUndoStep step;
  for (Channel* c : targets) {
    CurveBlock* main = Channel_GetMainCurve(c);
    if (!main) continue;
    CurveBlock curve;
    try {
      Curve_CopyFrom(&curve, &loaded);
    } catch (const Atlas::AllocException&) {
      continue;
    }
    curve.unit = main->unit;
    if (question.Convert(curve.type, main->type)) Curve_SetType(&curve, main->type);
    // Must come before the assignment or the paste. A replacing load assigns the whole curve
    // block, not just its keys, so the curve words are recorded too.
    PathChannel_RecordCurveForUndo(c);
    if (replace) {
      *main = std::move(curve);
    } else {
      // The paste takes its source from the view's clip curve, so an inserting load overwrites
      // what was there, and after several targets it holds the copy made for the last one.
      if (!view.clipCurve) view.clipCurve = std::make_shared<CurveBlock>();
      *view.clipCurve = std::move(curve);
      if (!FCurve_Paste(main, *view.clipCurve, view.timeFrom, view.timeTo)) continue;
    }
    PathChannel_Settle(c);
    changed = true;
  }
  if (changed) Element_PostChange(42);
  return changed;
}

bool PathWindow_EditPopup(FCurveView& view, PathChannelList& rows, FWPoint at) {
  EditItems items(SelectedChannels(view, rows).size());
  const std::int32_t item = LayoutPopup_Show(kEditMenu, 0, at, &items);
  if (item == kLoadReplacing || item == kLoadInserting) {
    Atlas::FS_Locator file;
    return AskForEnvelopeFile(file) && PathEnvelope_Load(view, rows, item == kLoadReplacing, file);
  }
  // The view's active curve is what gets saved, not the selected row's channel; with none active
  // the choice does nothing.
  if ((item == kSaveCurve || item == kSaveSelection) && view.active) {
    FWDynamicString name, title;
    name.SetFromStringList(kTitles, kProposedName);
    title.SetFromStringList(kNames, kSaveTitle);
    FD_SaveFileDialog dialog;
    dialog.SetDefaultName(std::string(name.Data(), name.Length()).c_str());
    Atlas::FS_Locator file;
    if (!dialog.Run(std::string(title.Data(), title.Length()).c_str(), kEnvelopeFileType, file)) return false;
    file.SetKind(kEnvelopeFileType);
    PathEnvelope_Save(view, item == kSaveSelection, file);
  }
  return false;
}
