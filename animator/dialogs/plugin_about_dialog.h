#pragma once
// The about box of a plug-in (layout 20000): what the plug-in's own 'INFO'
// answer says of it, asked on a short-lived instance with the basic host
// callbacks.  It takes nothing back: OK and Cancel both close it.
#include <cstdint>

#include "animator/dialogs/modal_ask.h"
#include "base/fw_string.h"

class DiskImage;
class PlugInGallery;
struct PlugInInstance;

constexpr std::int32_t kPlugInAboutLayout = 20000;
// Entry 1 names flare plug-ins, entry 2 model plug-ins.
constexpr std::int16_t kPlugInKindLabels = 27005;
// Entry 6 of 25103: the note under the copyright of a plug-in that may not
// be handed on ('INFO' flag bit 31).
constexpr std::int16_t kPlugInAboutNoteList = 25103;
constexpr std::int16_t kPlugInAboutNoteEntry = 6;

enum : std::int32_t {
  kPlugInAboutKind = 7,
  kPlugInAboutIcon = 8,
  kPlugInAboutName = 9,
  kPlugInAboutVersion = 15,
  kPlugInAboutAuthor = 16,
  kPlugInAboutDescription = 17,
  kPlugInAboutCopyright = 18,
};

class DFWModalPlugAbout : public DFWModalBase {
 public:
  DFWModalPlugAbout();
  ~DFWModalPlugAbout() override;

  void SetPlugIn(PlugInInstance* instance, const PlugInGallery& gallery, std::int32_t entry);
  void DrawUserView(FWDrawContext* context, FWView* view) override;

  const FWString& Author() const { return author_; }
  const FWString& Copyright() const { return copyright_; }
  const FWString& Description() const { return description_; }
  bool HasIcon() const { return icon_ != nullptr; }

 private:
  DiskImage* icon_ = nullptr;
  FWStr<255> author_;
  FWStr<255> copyright_;
  FWStr<255> description_;
};

// The about box of entry (1-based) of a gallery; nothing when no instance of
// it can be made.  The instance is freed in every case.
void ShowPlugInAbout(PlugInGallery& gallery, std::int32_t entry);
