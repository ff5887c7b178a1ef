#pragma once
// The shaders palette: a browser of one folder of the shader library.  A
// file is shown as a shader when its symbol table names the classic entries;
// nothing of it is loaded to find out.  Each shader shows its stored picture
// ('PICT' 21000 of its resource file), may show one of its variants instead
// of its defaults, and several are selected and dragged out together
// ('SHD%').
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animator/palettes/library_palette.h"
#include "animator/plugin_host/shader_dialog_interface.h"
#include "animator/plugin_host/shader_parameters.h"
#include "animator/plugin_host/shader_preview.h"
#include "animator/plugin_host/shader_variants.h"

class ImageBuffer;

inline constexpr std::int32_t kShadersPaletteKind = 1006;
inline constexpr std::int32_t kShaderVariantMenu = 226;
inline constexpr std::int32_t kShaderStoredPicture = 21000;

// Entry kinds.
enum ShaderEntryKind : std::int32_t { kShaderEntry = 0, kShaderFolderEntry = 1, kShaderParentEntry = 2 };

// One entry of a shader browser: a shader (with its preview) or a folder.
struct ShaderBrowserItem {
  std::unique_ptr<ShaderPreviewPanel> renderer;
  std::unique_ptr<ShaderDataPreviewInterface> previewInterface;
  std::unique_ptr<ShaderParameterSet> parameterTemplate;  // none while a variant is shown
  ShaderVariantSet* previewVariants = nullptr;            // the set whose entry the preview uses
  std::int32_t previewVariant = 0;
  std::int32_t kind = kShaderEntry;
  std::unique_ptr<ImageBuffer> entryPicture;  // sub-folder and parent entries
  Atlas::FS_Locator entryLocator;             // sub-folder or parent folder
  std::unique_ptr<ShaderVariantSet> variants;  // loaded when a variant was chosen
  std::int32_t chosenVariant = 0;
  // The stored picture, shown until the preview is rendered live.
  std::unique_ptr<ImageBuffer> stored;
  bool live = false;
};

void ShaderItemSetShader(ShaderBrowserItem& item, const Atlas::FS_Locator& file, const FWRect& rect);
void ShaderItemSetPreviewParams(ShaderBrowserItem& item, const Atlas::FS_Locator& file, ShaderVariantSet* variants,
                                std::int32_t index, const FWRect& rect);
void ShaderItemSetPlain(ShaderBrowserItem& item, const Atlas::FS_Locator& file);
void ShaderItemSetVariant(ShaderBrowserItem& item, const Atlas::FS_Locator& file, std::int32_t index);
// True unless the variance file is unchanged.
bool ShaderItemReloadVariants(ShaderBrowserItem& item);
const ShaderParameterSet* ShaderItemVariantParams(const ShaderBrowserItem& item);
const std::string* ShaderItemVariantName(const ShaderBrowserItem& item);
std::int32_t ShaderItemVariantNumber(const ShaderBrowserItem& item);
// Draws the resource of the shader's resource file into the picture; false
// (the picture as it was) without a renderer, resource file or resource.
bool ShaderItemLoadStoredPicture(ShaderBrowserItem& item, std::int32_t id, Atlas::FourCC kind);
Atlas::FS_Locator ShaderItemLocator(const ShaderBrowserItem& item);
const ImageBuffer* ShaderItemPicture(const ShaderBrowserItem& item);
FWRect ShaderItemPreviewRect(const ShaderBrowserItem& item);
void ShaderItemPreviewStart(ShaderBrowserItem& item);
void ShaderItemPreviewStep(ShaderBrowserItem& item);
bool ShaderItemPreviewIsDone(ShaderBrowserItem& item);
void ShaderItemPreviewFinish(ShaderBrowserItem& item);
// Moves the shaded surface under the preview by preview pixels.
void ShaderItemPreviewMove(ShaderBrowserItem& item, std::int32_t dh, std::int32_t dv);
// While the button is held after a Control press in the cell of a shader
// item, the preview follows the pointer's travel (scaled from the cell to
// the preview), rendering a band per move and while the pointer rests; at
// the release the preview is finished.  `draw` shows the item's picture.
void ShaderItemDragPreview(ShaderBrowserItem& item, FWPoint press, const FWRect& cell,
                           const std::function<FWPoint()>& mouse, const std::function<bool()>& buttonDown,
                           const std::function<void()>& draw);

// The drag image of n dragged pictures, each in a framed 32 by 32 cell.
std::unique_ptr<ImageBuffer> ShaderDragImage(const std::vector<const ImageBuffer*>& pictures);
// Where the cells of n dragged pictures lie in the drag image, in order.
std::vector<FWRect> ShaderDragCells(std::size_t count);

class TWPaletteShaders : public TWLibraryPalette {
 public:
  TWPaletteShaders();
  ~TWPaletteShaders() override;

  void SetFolder(const Atlas::FS_Locator& folder);
  void Scan();
  void RefreshVariants();
  // The scrap of a drag from `index`: the selected shaders when more than
  // one is selected, else that one.
  std::vector<std::int32_t> DraggedItems(std::int32_t index) const;
  void DragItems(FWEvent* event, std::int32_t index);
  void ChooseVariant(std::int32_t index, std::int32_t menuItem);

  void DoIdle() override;
  // Control held: the live preview of the shader under the press follows
  // the pointer.
  bool DoMouseDown(FWEvent* event) override;
  bool GetHelpText(FWPoint local, FWString& text) override;
  bool FolderHasFiles() override;

  std::int32_t ItemCount() const override { return std::int32_t(items_.size()); }
  const ShaderBrowserItem& Item(std::int32_t i) const { return *items_[std::size_t(i)]; }
  bool Selected(std::int32_t i) const { return selected_[std::size_t(i)] != 0; }
  void Select(std::int32_t i, bool shift);

 protected:
  bool PressItem(FWEvent* event, std::int32_t index, const FWRect& cell, bool doubleClick) override;
  void DrawOne(FWDrawContext& dc, std::int32_t index, const FWRect& cell) override {
    DrawEntry(dc, index, cell, false);
  }

 private:
  void DrawEntry(FWDrawContext& dc, std::int32_t index, const FWRect& cell, bool pictureOnly);
  bool ListIsCurrent();

  std::vector<std::unique_ptr<ShaderBrowserItem>> items_;
  std::vector<std::uint8_t> selected_;
  std::vector<std::int32_t> work_;
  std::int32_t pending_ = 0;
  std::int32_t loading_ = 0;
  bool scanning_ = false;
};

TWPaletteShaders* ShadersPaletteCreate();
TWPaletteShaders* GetShadersPalette();
bool PaletteShadersLibraryHasContent();
void PaletteShadersRefreshVariants();
void PaletteShadersGetViewPreference(std::int32_t& arrangement, bool& small);
void PaletteShadersSetViewPreference(std::int32_t arrangement, bool small);
void PaletteShadersResetViewPreference();
// Applies the view preference to the program's palette.
void PaletteShadersRebuild();
// The project's 'pitv' values.
void PaletteShadersGetState(std::int32_t& arrangement, bool& small);
void PaletteShadersRead(std::int32_t arrangement, bool small);
// Whether a file is shown by the shader browsers (read from its symbols).
bool IsShaderBrowserFile(const Atlas::FS_Locator& file);
