#include "animator/dialogs/small_dialogs_install.h"

#include <string>

#include "animator/dialogs/apply_to_others_popup.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dialogs/collision_dialog.h"
#include "animator/dialogs/compression_dialog.h"
#include "animator/dialogs/element_list_dialogs.h"
#include "animator/dialogs/element_option_dialogs.h"
#include "animator/dialogs/file_collect_dialog.h"
#include "animator/dialogs/frame_questions.h"
#include "animator/dialogs/image_preview.h"
#include "animator/dialogs/film_size_services.h"
#include "animator/dialogs/jolt_dialog.h"
#include "animator/dialogs/layout_dialog_services.h"
#include "animator/dialogs/motion_export_dialogs.h"
#include "animator/dialogs/object_file_chooser_services.h"
#include "animator/dialogs/open_file_dialogs.h"
#include "animator/dialogs/option_dialogs.h"
#include "animator/dialogs/random_dialog.h"
#include "animator/dialogs/scene_statistics_dialog.h"
#include "animator/dialogs/selection_set_add_services.h"
#include "animator/dialogs/single_value_dialogs.h"
#include "animator/dialogs/spring_dialog.h"
#include "animator/dialogs/verify_file_dialog.h"
#include "animator/dialogs/view_option_dialogs.h"
#include "animator/dialogs/window_size_services.h"
#include "animator/files/import_dialog_services.h"
#include "animator/media/image_file_dialog_services.h"
#include "animator/shell/file_dialog_commands.h"
#include "animator/shell/motion_export_menu.h"
#include "animator/shell/object_export_dialog_services.h"
#include "animator/shell/select_dialog_services.h"
#include "animator/shell/value_sheet_fit_services.h"
#include "base/number_format.h"

namespace {

class NameSlot final : public AskForNameServices {
 public:
  bool AskForName(std::string& name, std::int32_t maximum) override {
    FWDynamicString text(std::uint32_t(name.size()), name.data());
    if (!::AskForName(text, maximum)) return false;
    name.assign(text.CString(), text.Length());
    return true;
  }
};

class CollisionSlot final : public CollisionDialogServices {
 public:
  void DFWModalCollisionChannels(const CollidingChannels& channels) override { ShowCollisionChannels(channels); }
};

class FilmSizeSlot final : public FilmSizeServices {
 public:
  bool AskForFilmSize(double* filmWidth, double* filmHeight, std::int16_t* units) override {
    if (!filmWidth || !filmHeight || !units) return false;
    return AskForAspect(*filmWidth, *filmHeight, *units);
  }
};

class ImportSlot final : public ImportDialogServices {
 public:
  bool AskSelectParent(Element* objectFile, Element*& parent) override {
    return ::AskSelectParent(objectFile, parent);
  }
};

class SelectionSetAddSlot final : public SelectionSetAddServices {
 public:
  bool AskSelectionSetAdd(std::vector<SelectionSet*>* sets) override { return sets && ::AskSelectionSetAdd(*sets); }
};

class MotionExportSlot final : public MotionExportDialogServices {
 public:
  bool AskForMotionExportOptions(MotionExportSettings& settings) override {
    return ::AskForMotionExportOptions(settings);
  }
};

class FileDialogsSlot final : public FileDialogCommandServices {
 public:
  bool AskForSceneFile(Atlas::FS_Locator& file) override { return ::AskForSceneFile(file); }
  bool OpenImagesDialog(std::vector<Atlas::FS_Locator>& files) override {
    std::vector<VideoImage::Vid_FileLocator> sources;
    if (!AskForImageFiles(sources)) return false;
    files.clear();
    for (const VideoImage::Vid_FileLocator& source : sources) files.push_back(source.Locator());
    return true;
  }
  void CollectFiles_Run() override { CollectProjectFiles(); }
  void Statistics_Run() override { ShowSceneStatistics(); }
};

class ImageFileSlot final : public ImageFileDialogServices {
 public:
  bool AskForImageFile(VideoImage::Vid_FileLocator& source) override { return ::AskForImageFile(source); }
};

class VerifyFileSlot final : public VerifyFileServices {
 public:
  VerifyFileResult VerifyFile(const FWString& prompt, const FWString& secondText, std::int32_t mode,
                              const Atlas::FS_Locator& missing, Atlas::FS_Locator& located) override {
    Atlas::FS_Locator file = missing;
    const VerifyFileResult action =
        AskVerifyFileLocator(file, prompt, secondText, std::uint32_t(mode), false, false);
    if (action == kVerifyLocated) located = file;
    return action;
  }
};

class ObjectFileSlot final : public ObjectFileChooserServices {
 public:
  bool ObjectFileChooser(Atlas::FS_Locator* chosen) override {
    return chosen && OpenObjectFileOptions().Run(*chosen);
  }
  bool ObjectFilesChooser(std::vector<Atlas::FS_Locator>& chosen) override {
    return OpenObjectFileOptions().RunMultiple(chosen);
  }
};

// The layout window's questions.
class LayoutSlot final : public LayoutDialogServices {
 public:
  std::int32_t DFWModalSingleFloat(std::int16_t prompt, double minimum, double maximum, double& value,
                                   std::string& text) override {
    FWStr<255> title;
    title.SetFromStringList(kPromptList, prompt);
    // Only "set the values to" takes an expression in place of a number.
    if (prompt != kSetValuesPrompt) {
      return AskForFloat(title, minimum, maximum, value) ? kSingleFloatNumber : kSingleFloatCancelled;
    }
    FWDynamicString reference;
    if (!AskForFloatOrReference(title, minimum, maximum, value, reference)) return kSingleFloatCancelled;
    if (reference.Length() == 0) return kSingleFloatNumber;
    text.assign(reference.CString(), reference.Length());
    return kSingleFloatText;
  }
  bool DFWModalRandom(std::int16_t prompt, ValueSheetRandomOptions& o) override {
    FWStr<255> title;
    title.SetFromStringList(kPromptList, prompt);
    double seed = o.seed;
    if (!AskForRandom(title, o.amount, seed, o.percent)) return false;
    o.seed = TruncToInt(seed);
    return true;
  }
  bool DFWModalJolt(std::int16_t prompt, ValueSheetJoltOptions& o) override {
    FWStr<255> title;
    title.SetFromStringList(kPromptList, prompt);
    return AskForJolt(title, o.amplitude, o.cycles, o.decay, o.percent, o.invert);
  }
  bool DFWModalSpring(std::int16_t prompt, ValueSheetSpringOptions& o) override {
    FWStr<255> title;
    title.SetFromStringList(kPromptList, prompt);
    SpringValues v{o.amplitude,       o.cycles,        o.phase,   o.fadeInExponent, o.fadeInLength,
                   o.fadeOutExponent, o.fadeOutLength, o.percent, o.invert};
    if (!AskForSpring(title, v)) return false;
    o.amplitude = v.amplitude, o.cycles = v.cycles, o.phase = v.phase;
    o.fadeInExponent = v.easeInExponent, o.fadeInLength = v.easeInLength;
    o.fadeOutExponent = v.easeOutExponent, o.fadeOutLength = v.easeOutLength;
    o.percent = v.percent, o.invert = v.invert;
    return true;
  }
  bool DFWModalCellSize(std::int32_t& rowHeight, std::int32_t& cellWidth) override {
    return AskForCellSize(rowHeight, cellWidth);
  }
  bool AskForLabelNames() override { return ::AskForLabelNames(); }

 private:
  static constexpr std::int16_t kPromptList = 25115, kSetValuesPrompt = 16;
};

class CurveFitSlot final : public CurveFitDialogServices {
 public:
  bool AskForCurveFit(std::int32_t& first, std::int32_t& last, double& tolerance) override {
    return ::AskForCurveFit(first, last, tolerance);
  }
};

class SelectSlot final : public SelectDialogServices {
 public:
  bool AskForFindObject(FWString& text, std::uint32_t& options, char& wildcard) override {
    return ::AskForFindObject(text, options, wildcard);
  }
  bool AskForLabelNames() override { return ::AskForLabelNames(); }
};

class ObjectExportSlot final : public ObjectExportDialogServices {
 public:
  bool AskForSaveModelOptions(std::int32_t& choice, std::uint32_t& options, std::int32_t& replace) override {
    return ::AskForSaveModelOptions(choice, options, replace);
  }
  bool AskForExportFrames(std::int32_t& first, std::int32_t& last, std::int32_t maximum) override {
    bool reversed = false;
    return AskForFrameRange(first, last, reversed, maximum, false);
  }
};

// The view window's size command: ranged by its kind's screen.
class WindowSizeSlot final : public WindowSizeServices {
 public:
  bool DFWModalWindowSize(std::int32_t viewKind, std::int32_t* width, std::int32_t* height) override {
    if (!width || !height) return false;
    return AskWindowSize(viewKind, *height, *width, true);
  }
};

}  // namespace

void SmallDialogs_Install() {
  CompressionDialog_Install();
  static NameSlot names;
  static FilmSizeSlot filmSize;
  static WindowSizeSlot windowSize;
  static LayoutSlot layout;
  static SelectSlot selectQuestions;
  static ObjectExportSlot objectExport;
  static CurveFitSlot curveFit;
  static CollisionSlot collisions;
  static FileDialogsSlot fileDialogs;
  static ImportSlot imports;
  static SelectionSetAddSlot selectionSets;
  static ImageFileSlot imageFiles;
  static ObjectFileSlot objectFiles;
  static VerifyFileSlot verifyFiles;
  static MotionExportSlot motionExport;
  MotionExportDialogs::Install(&motionExport);
  VerifyFiles::Install(&verifyFiles);
  ImageFileDialog::Install(&imageFiles);
  ObjectFileChoosers::Install(&objectFiles);
  CollisionDialogs::Install(&collisions);
  FileDialogCommands::Install(&fileDialogs);
  AskForNameDialogs::Install(&names);
  FilmSizeDialog::Install(&filmSize);
  WindowSizeDialog::Install(&windowSize);
  LayoutDialogs::Install(&layout);
  SelectDialogs::Install(&selectQuestions);
  ObjectExportDialogs::Install(&objectExport);
  CurveFitDialog::Install(&curveFit);
  ImportDialogs::Install(&imports);
  SelectionSetAddDialog::Install(&selectionSets);
  ApplyToOthersPopup_Install();
  ImagePreview_Install();
}

void SmallDialogs_Uninstall() {
  CompressionDialog_Uninstall();
  AskForNameDialogs::Install(nullptr);
  FilmSizeDialog::Install(nullptr);
  WindowSizeDialog::Install(nullptr);
  LayoutDialogs::Install(nullptr);
  SelectDialogs::Install(nullptr);
  ObjectExportDialogs::Install(nullptr);
  CurveFitDialog::Install(nullptr);
  CollisionDialogs::Install(nullptr);
  FileDialogCommands::Install(nullptr);
  ImportDialogs::Install(nullptr);
  SelectionSetAddDialog::Install(nullptr);
  ImageFileDialog::Install(nullptr);
  ObjectFileChoosers::Install(nullptr);
  VerifyFiles::Install(nullptr);
  MotionExportDialogs::Install(nullptr);
  ApplyToOthersPopup_Remove();
  ImagePreviews::Install(nullptr);
}
