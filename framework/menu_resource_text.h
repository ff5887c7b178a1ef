#pragma once
// Source form of the menus ('FMNU') for the resource compiler, one entry a
// line, "command N" after an entry giving its own command number:
//
//   resource 'FMNU' 128 {
//       stnd "New"
//       scut "Save" key "S"            # Control+S
//       scut "Save As" key "S" shift   # Control+Shift+S
//       icon "Open" icon 301
//       scon "Print" key "P" icon 302
//       sept
//       subm "Recent" menu 130
//       other 'xtra' command 9         # an item without text
//   }
//
// Key letters are stored in upper case: the key-equivalent search upper-cases
// what is typed.  'FMNU' 0's first entry is the 'subm' naming the menu that
// lists the menu-bar titles.
#include "base/files/resource_source.h"

void RegisterMenuResourceEncoder(Atlas::ResourceEncoderRegistry& registry);
