/*
 * Gives the tests a feedback service that answers at once and records what it is told, plus a
 * temporary folder of their own. Constructing the double opens the resource file and then installs
 * it as the current service. Alerts, questions and progress calls then collect in its public
 * fields, which a test reads afterwards.
 */
#include "animator/interchange/radiosity/tests/radiosity_test_support.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"

namespace radiosity_test {

Feedback::Feedback() : resources_(OpenResourceFileByName(resource_test::OwnResourceFilePath())) {
  UserFeedback::Install(this);
}
Feedback::~Feedback() {
  // The service is uninstalled first, so no call reaches the double while its resource file
  // closes.
  UserFeedback::Install(nullptr);
  if (resources_ > 0) CloseResourceFile(resources_);
}

std::int16_t Feedback::ShowAlert(std::int16_t kind, const FWString& text) {
  alerts.push_back({kind, std::string(text.Data(), text.Length())});
  return 1;
}

bool Feedback::AskYesNo(const FWString& text) {
  questions.emplace_back(text.Data(), text.Length());
  return yes;
}

void Feedback::User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t max,
                                      std::int32_t) {
  ++phaseDepth;
  maximum = max;
}

std::filesystem::path ScratchFolder(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  // The process id keeps parallel runs apart, and clearing leftovers lets a repeated name start
  // empty.
  fs::remove_all(root);
  fs::create_directories(root / "temp");
  Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator((root / "temp").c_str()));
  return root;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace radiosity_test
