/*
 * Keeps one process-wide table from FORM type to writer and reader, beside lists of callbacks for
 * progress steps and external files. Lookups only hand out a handler for the caller to run, while
 * counts and file sources are called here, in the order they were registered.
 */
#include "animator/files/project_forms.h"

#include <map>

#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/model_file_element.h"

namespace {

struct FormHandlers {
  ProjectFormWriter writer;
  ProjectFormReader reader;
};

struct Registry {
  std::map<Atlas::FourCC, FormHandlers> forms;
  std::vector<std::function<std::int32_t()>> counts;
  std::vector<std::function<void(std::vector<FileTableEntry>&)>> fileSources;
};

// Built on first use, so a registration made during another source file's static initialisation
// finds it ready.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void ProjectForms_Register(Atlas::FourCC formType, ProjectFormWriter writer, ProjectFormReader reader) {
  TheRegistry().forms[formType] = {std::move(writer), std::move(reader)};
}

void ProjectForms_Unregister(Atlas::FourCC formType) { TheRegistry().forms.erase(formType); }

void ProjectForms_Reset() { TheRegistry() = Registry(); }

// The pointer leads into the map entry: unregistering the type or a reset leaves it dangling. An
// empty writer answers null, like an unknown type.
const ProjectFormWriter* ProjectForms_Writer(Atlas::FourCC formType) {
  auto& forms = TheRegistry().forms;
  auto found = forms.find(formType);
  return found != forms.end() && found->second.writer ? &found->second.writer : nullptr;
}

const ProjectFormReader* ProjectForms_Reader(Atlas::FourCC formType) {
  auto& forms = TheRegistry().forms;
  auto found = forms.find(formType);
  return found != forms.end() && found->second.reader ? &found->second.reader : nullptr;
}

void ProjectForms_RegisterProgressCount(std::function<std::int32_t()> count) {
  TheRegistry().counts.push_back(std::move(count));
}

std::int32_t ProjectForms_ExtraProgress() {
  std::int32_t total = 0;
  for (auto& count : TheRegistry().counts) total += count();
  return total;
}

void ProjectForms_RegisterFileSource(std::function<void(std::vector<FileTableEntry>&)> source) {
  TheRegistry().fileSources.push_back(std::move(source));
}

// Appends to `out` without clearing it or dropping duplicates. Model files with an empty locator
// are left out; the others keep flags 0.
void ProjectForms_CollectFiles(std::vector<FileTableEntry>& out) {
  for (Element* m = Element_FirstOfKind(kKindModelFile); m; m = Element_NextOfKind(m)) {
    FileTableEntry entry;
    ModelFile_GetFileSpec(m, &entry.location);
    if (entry.location.IsEmpty()) continue;
    entry.location.SetKind(Atlas::MakeFourCC("FACT"));
    out.push_back(std::move(entry));
  }
  for (auto& source : TheRegistry().fileSources) source(out);
}
