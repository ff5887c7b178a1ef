/*
 * Asks a plug-in to describe itself and shows the answer in a modal box. ShowPlugInAbout makes a
 * temporary instance, SetPlugIn turns its answer into control texts, three kept strings and an
 * icon, and DrawUserView paints the strings and the icon at each repaint. Painting uses the box's
 * own members, so the instance is needed only during set-up, though it is kept until the box has
 * closed.
 */
#include "animator/dialogs/plugin_about_dialog.h"

#include <string>
#include <string_view>

#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_instance_calls.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/draw/disk_image.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"

namespace {

// "|" is the plug-in's line break.
void BreakLines(FWString& text) {
  // One byte replaces one byte in place, so the length stays as it was.
  char* bytes = text.Data();
  for (std::uint32_t i = 0; i < text.Length(); ++i)
    if (bytes[i] == '|') bytes[i] = '\r';
}

}  // namespace

DFWModalPlugAbout::DFWModalPlugAbout() : DFWModalBase(kPlugInAboutLayout) {
  DrawsItem(kPlugInAboutIcon);
  DrawsItem(kPlugInAboutAuthor);
  DrawsItem(kPlugInAboutDescription);
  DrawsItem(kPlugInAboutCopyright);
}

DFWModalPlugAbout::~DFWModalPlugAbout() { DiskImage::Release(icon_); }

// Call it once per box: icon_ is taken here without giving back an earlier one, and the destructor
// releases it.
void DFWModalPlugAbout::SetPlugIn(PlugInInstance* instance, const PlugInGallery& gallery, std::int32_t entry) {
  PlugInInfoRecord info;
  // A plug-in that fails 'INFO' leaves the box empty, without an icon.
  if (!PlugInCallInfo(instance, &info)) return;
  icon_ = gallery.IconImage(entry, false);
  // Each counted string is bounded by its record (255 bytes at most).
  FWStr<255> name;
  PlugInGetCountedString(info.name, name);
  PlugInGetCountedString(info.rights, copyright_);
  PlugInGetCountedString(info.author, author_);
  PlugInGetCountedString(info.description, description_);
  // Done before the note is appended, so only the plug-in's own texts have their bars turned into
  // line breaks. The name is left as it came.
  BreakLines(copyright_);
  BreakLines(author_);
  BreakLines(description_);
  if (info.flags & (1u << 31)) {
    FWStr<255> note;
    note.SetFromStringList(kPlugInAboutNoteList, kPlugInAboutNoteEntry);
    copyright_.AppendChar('\r');  // the texts stop at 255 characters
    copyright_.Append(note);
  }
  FWStr<255> kind;
  // A gallery of neither kind matches no test, and the label is then set from the string as
  // constructed.
  if (gallery.Kind() == kPlugInKindFlare) kind.SetFromStringList(kPlugInKindLabels, 1);
  if (gallery.Kind() == kPlugInKindModel) kind.SetFromStringList(kPlugInKindLabels, 2);
  Dialog_SetControlText(this, kPlugInAboutKind, kind, nullptr);
  Dialog_SetControlText(this, kPlugInAboutName, name, nullptr);
  // Unsigned: a version past 2^31 is not shown negative.
  const FWDynamicString version(std::to_string(info.version).c_str());
  Dialog_SetControlText(this, kPlugInAboutVersion, version, nullptr);
}

void DFWModalPlugAbout::DrawUserView(FWDrawContext* context, FWView* view) {
  if (!context || !view) return;
  // Puts the font back on every way out of the function, including the early returns below.
  FWFontSaver font(context);
  if (!IsNonUSLocale()) context->SetFont(FWFontSpec{-1, 12, 0});
  const FWString* text = nullptr;
  switch (view->GetItemId()) {
    case kPlugInAboutIcon:
      if (icon_) {
        // The icon is drawn with black on white whatever colours the context had; the saver
        // restores those afterwards.
        FWColorSaver colours(context);
        context->SetForeColorRGB(0, 0, 0);
        context->SetBackColorRGB(255, 255, 255);
        context->DrawImage(icon_, view->GetFrame());
      }
      return;
    case kPlugInAboutAuthor: text = &author_; break;
    case kPlugInAboutDescription: text = &description_; break;
    case kPlugInAboutCopyright: text = &copyright_; break;
    default: return;
  }
  context->DrawStringInBox(view->GetFrame(), std::string_view(text->CString(), text->Length()));
}

void ShowPlugInAbout(PlugInGallery& gallery, std::int32_t entry) {
  PlugInInstance* instance = nullptr;
  try {
    // An exception while the instance is made counts the same as a null result: no box is shown.
    instance = PlugInInstanceCreate(gallery, entry, PlugInHostCallbackBasic, nullptr);
  } catch (...) {
    instance = nullptr;
  }
  if (!instance) return;
  RunModalAsk<DFWModalPlugAbout>([&](DFWModalPlugAbout& d) { d.SetPlugIn(instance, gallery, entry); },
                                 [](DFWModalPlugAbout&) {});
  // The instance leaves the list before it is freed, so a later walk over the instances does not
  // meet a dead record. Both steps wait for RunModalAsk to return, because the set-up lambda calls
  // into the instance.
  PlugInListRemove(instance);
  PlugInInstanceFree(instance, true);
}
