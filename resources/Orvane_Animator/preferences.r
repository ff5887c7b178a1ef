# The preferences dialog's pictures, tables and texts; its layout is in
# preferences_dialog.r.

# The folder icons of the search-path list: found (130) and missing (131).
# They are colour icons: the framework's 'argb' 130 and 131 are the OK and
# Cancel pictures.
resource 'cicn' 130 { png "art/folder_found.png" }
resource 'cicn' 131 { png "art/folder_missing.png" }
# The column strip above the search-path list.
resource 'PICT' 790 { png "art/search_path_columns.png" }
# New channels unlocked (154) or locked (155).
resource 'PICT' 154 { png "art/lock_open.png" }
resource 'PICT' 155 { png "art/lock_closed.png" }

# The curve types of new channels in the order of the interpolation popup.
resource 'TABL' 1010 {
    default 0
    entries 0 1 2 3 4 5 6
}

# The names of the dialog's number fields in the out-of-range alert.
resource 'STR#' 25105 {
    "Arc precision"      # 1
    "Frames per second"  # 2
    "Key columns"        # 3
    "Redraw limit"       # 4
    "Notice delay"       # 5
    "Redraw step"        # 6
    "Interrupt time"     # 7
    "Decimal places"     # 8
    "Text size"          # 9
    "Grid lines"         # 10
    "Ruler step"         # 11
    "Ruler marks"        # 12
    "Window size"        # 13
    "Render value"       # 14
    "Undo steps"         # 15
    "Nearest distance"   # 16
    "Colour step"        # 17
    "Import count"       # 18
    "Skin count"         # 19
    "Grid value"         # 20
    "IK value"           # 21
    "View factor"        # 22
    "Skin tolerance"     # 23
    "Image level"        # 24
    "Object value"       # 25
}

# Dialog titles: 1 an element dialog, ^0 the element's name.
resource 'STR#' 25500 {
    "^0"
}
