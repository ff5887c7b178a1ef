#include "animator/shell/module_guards.h"

#include "animator/shell/translator_module_services.h"
#include "base/files/atlas_modules.h"

AtlasModuleGuard::AtlasModuleGuard() {
  AtlasStartup();
  started_ = true;
}

AtlasModuleGuard::~AtlasModuleGuard() {
  if (started_) AtlasShutdown();
}

TranslatorModuleGuard::TranslatorModuleGuard() {
  if (TranslatorModuleServices* module = TranslatorModule::Get()) {
    module->TranslatorStartup();
    started_ = true;
  }
}

TranslatorModuleGuard::~TranslatorModuleGuard() {
  if (!started_) return;
  if (TranslatorModuleServices* module = TranslatorModule::Get()) module->TranslatorShutdown();
}
