# The preferences dialog's pictures, tables and texts; its layout is in
# preferences_dialog.r.

# The folder icons of the search-path list: found (791) and missing (792).
# Not 130 and 131: the framework's 'argb' 130 and 131 are the OK and Cancel
# pictures, and 'cicn' 130 and 131 the preview strip's play and step buttons.
resource 'cicn' 791 { png "art/folder_found.png" }
resource 'cicn' 792 { png "art/folder_missing.png" }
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


