#include "framework/view_tree_tools.h"

#include <cinttypes>
#include <cstdio>
#include <map>

#include "base/files/fs_safe_save.h"
#include "framework/controls/control_support.h"
#include "framework/tree_node.h"
#include "framework/view.h"
#include "framework/window.h"

namespace {

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

bool Listed(FWView* view) {
  FWView* parent = view->GetParent();
  if (!parent) return true;
  for (FWView* c = parent->FirstChild(); c; c = c->NextPeer())
    if (c == view) return true;
  return false;
}

}  // namespace

std::string FWViewDebugLine(FWView* view) {
  FWStr<255> name;
  view->GetClassName(name);
  char line[512];
  std::snprintf(line, sizeof line,
                "0x%" PRIxPTR ", %d %s, parent 0x%" PRIxPTR ", prev = 0x%" PRIxPTR ", next = 0x%" PRIxPTR
                ", validation = %d\n",
                Address(view), int(view->GetItemId()), name.CString(), Address(view->GetParent()),
                Address(view->PrevPeer()), Address(view->NextPeer()), Listed(view) ? 1 : 0);
  return line;
}

std::string FWViewTreeSource(FWWindow* window) {
  std::string out = "void BuildWindowInterface(FWWindow* window, FWView** viewArray)\n{\n\tFWRect rect;\n\tFWStr255 string;\n";
  FWView* root = window->ViewMngr().GetViewTree();
  std::map<FWView*, std::int32_t> numbers;
  PreorderTraversal<FWView> walk(root);
  std::int32_t n = 0;
  for (FWView* v = walk.First(); v; v = walk.Next()) {
    v->serialIndex = n;
    numbers[v] = n++;
  }
  PreorderTraversal<FWView> again(root);
  for (FWView* v = again.First(); v; v = again.Next()) {
    v->PrintConstructionCode(out);
    const auto parent = numbers.find(v->GetParent());
    if (parent == numbers.end()) continue;
    out += FWFormatLine("\t\tviewArray[%d]->SetID(%d);\n", numbers[v], int(v->GetItemId()));
    out += FWFormatLine("\t\tviewArray[%d]->AppendChild(viewArray[%d]);\n", parent->second, numbers[v]);
  }
  out += "}\n";
  return out;
}

void FWWriteViewTreeSource(FWWindow* window, const Atlas::FS_Locator& folder) {
  Atlas::FS_Locator file = folder;
  file.Append("TextFileSerialize");
  const std::string text = FWViewTreeSource(window);
  Atlas::FS_SafeSave save(file, Atlas::kStrmWrite);
  save.Stream().Write(text.data(), std::uint32_t(text.size()));
  save.Commit();
}
