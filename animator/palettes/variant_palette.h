#pragma once
// The variant palette: the shaders of a library folder in a strip, and the
// variants of the chosen one (kept in its variance file) as a list or a
// field.  Variants are added from the shader's defaults, deleted, renamed,
// merged from another variance file, and dropped in as shader data ('SHD%').
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/palettes/library_browser.h"
#include "animator/palettes/node_viewer.h"
#include "animator/palettes/shaders_palette.h"
#include "animator/palettes/tw_palette.h"
#include "framework/drop_areas.h"

class TWPaletteVariant;

inline constexpr std::int32_t kVariantLabelWidth = 300;

inline constexpr std::int32_t kVariantPaletteKind = 1007;

// Drops of shader data from elsewhere onto the variants area.
class PaletteVarDragDrop final : public FWDragReceiver {
 public:
  explicit PaletteVarDragDrop(TWPaletteVariant& palette) : palette_(palette) {}
  ~PaletteVarDragDrop() override;
  void DragEnter(FWPoint point, FWDragBundle* bundle) override;
  void DragLeave(FWPoint point, FWDragBundle* bundle) override;
  void Drop(FWDragBundle* bundle) override;

 private:
  bool Accepts(FWDragBundle* bundle) const;
  void Highlight();
  TWPaletteVariant& palette_;
};

class TWPaletteVariant : public TWPalette {
 public:
  // The variants' arrangements: the pop-up chooses list or field; a
  // project's record may also show them in a strip.
  enum : std::int32_t { kVariantsList = 0, kVariantsField = 1, kVariantsStrip = 2 };

  TWPaletteVariant();
  ~TWPaletteVariant() override;

  void SetFolder(const Atlas::FS_Locator& folder);
  const Atlas::FS_Locator& Folder() const { return folder_; }
  void Scan();
  // Makes strip entry `index` the chosen one and loads its variants.
  void Choose(std::int32_t index);
  // A list viewer's labels are `labelWidth` wide (narrower when read from a
  // project).
  void SetArrangement(std::int32_t arrangement, bool small, std::int32_t labelWidth = kVariantLabelWidth);
  bool ViewState(std::int32_t& arrangement, bool& small) const override;
  void ReadViewState(std::int32_t arrangement, bool small) override;
  // Another arrangement replaces the variants' viewer, the same one takes
  // the size; an arrangement the palette has not is passed over.
  void ApplyView(std::int32_t arrangement, bool small, std::int32_t labelWidth);

  // The controls' commands.  Each saves the variance file.
  bool AddVariant();
  bool DeleteSelected();
  bool RenameSelected();
  bool Merge(const Atlas::FS_Locator& file);
  // The shader dialog on the chosen shader's defaults; OK keeps its values
  // as a new variant.
  bool AddVariantFromDialog();
  // The shader dialog on a variant's values; OK keeps them in the variant.
  bool EditVariant(std::int32_t index);
  // Keeps each (shader, parameters) pair of dropped data as a variant of
  // that shader under one asked name.
  void DropShaderData(FWDragBundle* bundle);

  void SelectVariant(std::int32_t index, bool shift);
  std::int32_t SelectedCount() const;
  bool IsSelected(std::int32_t index) const { return selected_[std::size_t(index)] != 0; }

  bool DoControl(FWEventHandler* control) override;
  bool HandleControlHit(FWEventHandler* control, FWEvent* event) override;
  void DrawUserView(FWDrawContext* context, FWView* view) override;
  void DoIdle() override;
  bool Resized() override;
  void ResetLayout() override;
  bool GetHelpText(FWPoint local, FWString& text) override;
  bool HitContent(FWPoint local) override;
  bool FolderHasFiles() override;

  std::int32_t EntryCount() const { return std::int32_t(entries_.size()); }
  const ShaderBrowserItem& Entry(std::int32_t i) const { return *entries_[std::size_t(i)]; }
  std::int32_t Chosen() const { return chosen_; }
  ShaderVariantSet* Variants() const { return variants_.get(); }
  bool Dragging() const { return dragging_; }
  TWPaletteNodeViewer* StripViewer() const { return strip_.get(); }
  TWPaletteNodeViewer* VariantsViewer() const { return viewer_.get(); }
  std::int32_t Arrangement() const { return arrangement_; }

 private:
  void Layout();
  void RebuildVariants();
  void UpdateButtons();
  void ReloadChosen();
  // Saves the variants, asking before a file that failed to read is
  // replaced; a change not kept goes, the file read again.
  bool SaveVariants();
  void ClickStrip(FWEvent* event);
  void ClickVariants(FWEvent* event);
  void DragVariants(FWEvent* event, std::int32_t index);
  // Control held: the item's live preview follows the pointer.
  void DragPreview(ShaderBrowserItem& item, FWPoint press, const FWRect& cell);
  // A drag of the strip's shader, without parameters.
  void DragShader(FWEvent* event, std::int32_t index);
  void DrawStrip(FWDrawContext& dc);
  void DrawVariants(FWDrawContext& dc);
  Atlas::FS_Locator ChosenFile() const;
  bool IsRoot() const;

  std::unique_ptr<TWPaletteNodeViewer> strip_;
  std::unique_ptr<TWPaletteNodeViewer> viewer_;
  std::int32_t arrangement_ = kVariantsList;
  std::vector<std::unique_ptr<ShaderBrowserItem>> entries_;
  std::vector<std::int32_t> entryWork_;
  std::int32_t chosen_ = 0;
  bool filled_ = false;
  std::unique_ptr<ShaderVariantSet> variants_;
  std::vector<std::unique_ptr<ShaderBrowserItem>> previews_;
  std::vector<std::int32_t> previewWork_;
  std::vector<std::uint8_t> selected_;
  std::int32_t cursor_ = 0, countdown_ = 0;
  Atlas::FS_Locator folder_;
  std::uint32_t nextCheck_ = 0;
  // Each area's double clicks are its own.
  LibraryClickMemory stripClicks_, variantClicks_;
  bool dragging_ = false;
  bool showScanProgress_ = true;
  std::unique_ptr<PaletteVarDragDrop> receiver_;
};

TWPaletteVariant* VariantPaletteCreate();
TWPaletteVariant* GetVariantPalette();
bool PaletteVariantHasLibrary();
// The view preference (the variants' arrangement and small flag).
void PaletteVariantSetFolderSettings(std::int32_t arrangement, bool small);
void PaletteVariantFolderSettings(std::int32_t& arrangement, bool& small);
void PaletteVariantResetFolderSettings();
// Applies the view preference to the program's palette.
void PaletteVariantRebuild();
// The project's 'pitv' values.
void PaletteVariantProjectSettings(std::int32_t& arrangement, bool& small);
void PaletteVariantApplyProjectSettings(std::int32_t arrangement, bool small);
