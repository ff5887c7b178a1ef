# The library palettes: materials (1008), shaders (1006) and variants (1007).
# Folder entries show picture 4003, the way back to the parent folder 4004.

resource 'PICT' 4003 { png "art/library_folder_4003.png" }
resource 'PICT' 4004 { png "art/library_parent_4004.png" }

# Titles: 1-2 materials, 3-4 shaders, 5-6 variants; "^0" is the folder shown;
# then what a shader map's settings say when the shader's dialog cannot show.
resource 'STR#' 25128 {
    "Materials"            # 1 the library's root
    "Materials: ^0"        # 2 a sub-folder
    "Shaders"              # 3
    "Shaders: ^0"          # 4
    "Variants"             # 5
    "Variants: ^0"         # 6
    "Invalid or missed '^0'"    # 7 a shader map's settings: its resource file does not open (^0 its leaf name)
    "Error loading shader"      # 8 a shader map's settings: the dialog could not be made or run
}

# The arrangement menu of the materials and shaders palettes (a context
# click in the palette); the code checks items 1-3 and 5-6.
resource 'FMNU' 225 {
    stnd "List" command 1   # 1
    stnd "Field" command 2  # 2
    stnd "Strip" command 3  # 3
    sept            # 4
    stnd "Small" command 5  # 5
    stnd "Large" command 6  # 6
}

# A shader's variants (F1 on a shader of the shaders palette): item 1 the
# plain shader, then one item per variant, appended by the code.
resource 'FMNU' 226 {
    stnd "Shader Defaults" command 1  # 1
    sept                    # 2
}

# The variant palette: the shaders of the folder in strip 11 (in frame 10),
# the chosen shader's variants in area 13 (in frame 12); buttons add (4),
# delete (5), rename (6) and merge (9); popup 7 the variants' arrangement,
# check box 8 small pictures.  View 3 follows the palette's width.
resource 'WINT' 1007 {
    view ParentWindow {
        frame 0 0 380 300
        view FWView { frame 4 4 376 28 id 3
            view PushButton { frame 8 6 58 26 id 4 title "Add" }
            view PushButton { frame 62 6 118 26 id 5 title "Delete" disabled }
            view PushButton { frame 122 6 184 26 id 6 title "Rename" disabled }
            view Popup { frame 188 6 248 26 id 7 entry "List" entry "Field" }
            view CheckBox { frame 252 8 306 24 id 8 title "Small" }
            view PushButton { frame 310 6 372 26 id 9 title "Merge..." }
        }
        view FWView { frame 4 32 72 296 id 10 }
        view FWUserControl { frame 6 34 70 294 id 11 }
        view FWView { frame 76 32 376 296 id 12 }
        view FWUserControl { frame 78 34 374 294 id 13 }
    }
}
