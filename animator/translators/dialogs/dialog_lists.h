#pragma once
// The lists the import dialogs make in code, in the frame of a placeholder
// view of their layouts.
#include <cstdint>
#include <string>
#include <vector>

#include "base/fw_string.h"

class FWWindow;
class ListBox;

enum class DialogListKind { kChecks, kPlain };

// Null when the layout lacks the placeholder.
ListBox* MakeDialogList(FWWindow* window, std::int32_t placeholderId, std::int32_t listId, DialogListKind kind);
// The rows' ids of the selected rows, in row order.
std::vector<std::int32_t> SelectedRowIds(ListBox& list);
void AddRow(ListBox& list, const std::string& text, std::int32_t id, bool checked = false);
// "Title (file)" for one file, "Title (n files)" for several.
FWDynamicString DialogTitleFor(const char* title, int fileCount);
