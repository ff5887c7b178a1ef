/*
 * Connects the import command's service interface to the motion import functions at global scope.
 * A stateless adapter overrides each service call and forwards it to the global function of the
 * same name, so what an import knows travels in the caller's MotionImportState. Installing hands
 * the adapter's address to MotionImports, and uninstalling hands over null.
 */
#include "animator/interchange/motion/motion_import_install.h"

#include "animator/interchange/motion/motion_import.h"
#include "animator/interchange/motion_import_services.h"

namespace {

class MotionImportPasses : public MotionImportServices {
 public:
  // The leading :: is needed in these overrides: inside the class the plain name finds the member
  // first, which would call itself or fail to match.
  void MotionImport_Reset(MotionImportState& state) override { ::MotionImport_Reset(state); }
  void MotionImport_SetFile(MotionImportState& state, const Atlas::FS_Locator& file, std::int16_t kind) override {
    ::MotionImport_SetFile(state, file, kind);
  }
  std::int16_t MotionImport_DetectFormat(const Atlas::FS_Locator& file) override {
    return ::MotionImport_DetectFormat(file);
  }
  bool MotionImport_Scan(MotionImportState& state) override { return ::MotionImport_Scan(&state); }
  bool MotionImport_MatchElements(MotionImportState& state) override { return ::MotionImport_MatchElements(state); }
  bool MotionImport_CanCreateElements(const MotionImportState& state) override {
    return ::MotionImport_CanCreateElements(state);
  }
  bool MotionImport_CreateElements(MotionImportState& state, double scale, Element*& root) override {
    return ::MotionImport_CreateElements(state, scale, root);
  }
  bool MotionImport_Read(MotionImportState& state, Element* root) override { return ::MotionImport_Read(&state, root); }
  void MotionImport_DeleteElements(MotionImportState& state, Element* root) override {
    ::MotionImport_DeleteElements(state, root);
  }
  void MotionImport_Release(MotionImportState& state) override { ::MotionImport_Release(state); }
};

}  // namespace

void MotionImports_Install() {
  // Install gets only an address, so the object must outlive this call; a second call passes the
  // same object again.
  static MotionImportPasses passes;
  MotionImports::Install(&passes);
}

void MotionImports_Uninstall() { MotionImports::Install(nullptr); }
