#pragma once
// The colour picker's swatch panel: a grid of the current swatch's colours
// with a scroller, and a popup that chooses the swatch and carries the swatch
// commands.  All swatches live in one collection for the program's run, read
// from "Color Swatches" in the preferences folder when the first panel is
// made and written back whenever a panel goes away.
#include <cstdint>
#include <string>

#include "framework/controls/color_picker.h"
#include "framework/controls/swatch_file.h"
#include "framework/text_dialogs.h"
#include "framework/window_system.h"

class Popup;
class Scroller;
class SwatchPicker;

class CSwatchDisplay : public FWView {
 public:
  static constexpr std::int32_t kColumns = 14;
  static constexpr std::int32_t kVisibleRows = 8;
  // What HitTest answers outside the grid and after the last colour.
  static constexpr std::int32_t kOutside = -1;
  static constexpr std::int32_t kAfterLast = -2;

  // The pick, add and delete cursors ('crsr').
  static constexpr std::int32_t kCursorIds[3] = {11001, 11002, 11003};

  explicit CSwatchDisplay(SwatchPicker* picker);
  ~CSwatchDisplay() override;
  void Create(const FWRect& rect, CSwatch* swatch);
  // The grid inside the panel's rectangle, the scroller at its right edge.
  // (A plain SetFrame only moves the grid: the panel moves its scroller.)
  void Place(const FWRect& rect);
  void SetSwatch(CSwatch* swatch) { swatch_ = swatch; }
  void ResetRows();
  void DrawRow(FWDrawContext* context, std::int32_t row);
  std::int32_t HitTest(FWPoint point) const;
  void AddCurrentColor();
  void RemoveColor(std::int32_t index);

  bool DoMouseDown(FWEvent* event) override;
  bool DoContextClick(FWEvent* event) override;
  bool DoControlTracking(FWEventHandler* control, FWEvent* event) override;
  void Draw(FWDrawContext* context) override;
  // The add cursor after the last colour; over a colour the delete cursor
  // while F1 is down and the swatch has more than one, else the pick one;
  // elsewhere the cursor is left alone.
  bool DoMouseWithin() override;
  // Which of kCursorIds the point shows; -1 for none.
  std::int32_t CursorAt(FWPoint point, bool deleteKey) const;

  std::int32_t FirstRow() const { return firstRow_; }
  std::int32_t VisibleRows() const { return visibleRows_; }
  Scroller* GetScroller() const { return scroller_; }

 private:
  std::int32_t Count() const { return swatch_ ? std::int32_t(swatch_->Colors().size()) : 0; }
  void SetScrollRange();

  SwatchPicker* picker_;
  CSwatch* swatch_ = nullptr;
  Scroller* scroller_ = nullptr;
  std::int32_t firstRow_ = 0;
  std::int32_t visibleRows_ = 0;
  FWCursorHandle cursors_[3] = {};
};

// Refuses an empty name, one of 32 characters or more, and one in use.
class SwatchNameValidator : public FWTextValidator {
 public:
  explicit SwatchNameValidator(const CSwatchList& list) : list_(list) {}
  bool IsValid(const FWString& text) override;

 private:
  const CSwatchList& list_;
};

class SwatchPicker : public FWColorPicker {
 public:
  explicit SwatchPicker(FWColorPickerManager* manager);
  // Writes the collection back; a failure is kept for ReportSaveFailure.
  ~SwatchPicker() override;

  bool DoControl(FWEventHandler* control) override;
  void SetColor(const FWPickerColor& color) override { color_ = color; }
  void GetSize(std::int16_t& width, std::int16_t& height) const override {
    width = 149;
    height = 83;
  }
  void GetName(FWString& name) const override { name = "Swatch"; }

  const FWPickerColor& PanelColor() const { return color_; }
  CSwatch* CurrentSwatch() const { return current_; }
  CSwatchDisplay* Display() const { return display_; }
  Popup* MenuPopup() const { return popup_; }
  void SetColorFromRGB(const SwatchRGB& rgb, std::int32_t phase);
  void SelectSwatch(std::int32_t index);

  void NewSwatch();
  void LoadSwatch();
  void SaveSwatch();
  void RenameSwatch();
  void DeleteSwatch();
  void ImportColorTable();

  // The collection of the run and the name of the swatch last chosen.
  static CSwatchList& Collection();
  static FWStr<31>& RememberedName();
  // Where the collection is kept; empty for a program without a preferences
  // folder, which keeps its swatches for the run only.
  static std::string CollectionPath();
  // Reads the collection (a damaged file is set aside and the built-ins are
  // used), builds the built-ins when it is empty and writes them.
  static void LoadCollection();
  // The five built-in swatches appended to the list.
  static void AppendBuiltIns(CSwatchList& list);
  // Shows, once each, what went wrong reading or writing the collection.
  static void ReportSaveFailure();
  // Forgets the collection (tests start each case afresh).
  static void ResetForTests();

 protected:
  void CreateControls(std::int16_t h, std::int16_t v) override;
  void ControlsRemoved() override;

 private:
  void RebuildMenu();
  void SelectCurrentItem();
  // Appends a swatch the user made or read, and shows it.
  void AddSwatch(CSwatch* swatch);

  FWPickerColor color_;
  CSwatch* current_ = nullptr;
  CSwatchDisplay* display_ = nullptr;
  Popup* popup_ = nullptr;
};

// A colour table: 256 red, green, blue triples from the start of the file
// (768 bytes; what follows is ignored).  The stream's read error when the
// file is shorter.
void ReadColorTable(const std::string& path, CSwatch& swatch);
