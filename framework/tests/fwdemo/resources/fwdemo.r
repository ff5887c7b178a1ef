# The framework's test program: its icon.
resource 'argb' 101 { png "icon.png" }

# Its one document type, with the icon of index 1 ('argb' 2110 + 1).
resource 'STR#' 2110 {
    "1"
    ".prj"
    "1"
    "Framework Demo Project"
}
resource 'argb' 2111 { png "icon.png" }

resource 'vers' 1 {
    version 1.0.0
    stage release
    prerelease 0
    region 0
    short "1.0"
    long "1.0, the framework's test program"
}

# The menu bar: 'FMNU' 0 names the menu of the titles.
resource 'FMNU' 0 { subm "Root" menu 1 }
resource 'FMNU' 1 { subm "File" menu 128 }
resource 'FMNU' 128 {
    stnd "New"
    scut "Save" key "S"
    stnd "Disabled"
    sept
    subm "More" menu 129
}
resource 'FMNU' 129 { stnd "Inside" }
