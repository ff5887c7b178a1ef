#pragma once
// The FBX scene info dialog (layout 700): the kit's and the file's
// versions, the take count and the take to import, the node counts by kind,
// and the import options.  The options change only on OK.
#include <cstdint>

#include "animator/interchange/fbx/import/fbx_import_state.h"
#include "framework/dialogs.h"

constexpr std::int32_t kFbxSceneInfoLayout = 700;

class DFWModalFBXSceneInfo : public FWModalDialog {
 public:
  explicit DFWModalFBXSceneInfo(FbxImportState& state) : state_(state) {}
  // False when the window cannot be made.
  bool Build();
  std::uint8_t GetOKResult(FWView* button) override;

 private:
  FbxImportState& state_;
};

// Runs the dialog over the state; true on OK.
bool FBXRunSceneInfoDialog(FbxImportState& state);
