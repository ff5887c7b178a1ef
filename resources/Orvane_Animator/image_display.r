# The image information dialog of the image displays (layout 7000): the
# size, frame count, pixel aspect, depths and file size of the shown image
# in texts 12 to 19, its format described in user item 11.
resource 'WINT' 7000 {
    view ParentWindow {
        frame 0 0 320 232
        view StaticText { frame 12 10 128 26 text "Width:" }
        view StaticText { frame 132 10 308 26 id 12 text "" }
        view StaticText { frame 12 30 128 46 text "Height:" }
        view StaticText { frame 132 30 308 46 id 13 text "" }
        view StaticText { frame 12 50 128 66 text "Frames:" }
        view StaticText { frame 132 50 308 66 id 14 text "" }
        view StaticText { frame 12 70 128 86 text "Pixel aspect:" }
        view StaticText { frame 132 70 308 86 id 19 text "" }
        view StaticText { frame 12 90 128 106 text "Depth:" }
        view StaticText { frame 132 90 308 106 id 15 text "" }
        view StaticText { frame 12 110 128 126 text "Alpha depth:" }
        view StaticText { frame 132 110 308 126 id 16 text "" }
        view StaticText { frame 12 130 128 146 text "File size:" }
        view StaticText { frame 132 130 308 146 id 17 text "" }
        view FWView { frame 12 152 308 190 id 11 }
        view OKButton { frame 232 198 308 222 id 1 default title "OK" }
    }
}

# The image display windows' button column (art/make_image_display_art.py).
resource 'cicn' 10000 { png "art/image_display_10000.png" }
resource 'cicn' 10001 { png "art/image_display_10001.png" }
resource 'cicn' 10002 { png "art/image_display_10002.png" }
resource 'cicn' 10003 { png "art/image_display_10003.png" }
resource 'cicn' 10004 { png "art/image_display_10004.png" }
resource 'cicn' 10005 { png "art/image_display_10005.png" }
resource 'cicn' 10006 { png "art/image_display_10006.png" }
resource 'cicn' 10007 { png "art/image_display_10007.png" }
resource 'cicn' 10008 { png "art/image_display_10008.png" }
resource 'cicn' 10009 { png "art/image_display_10009.png" }
resource 'cicn' 10010 { png "art/image_display_10010.png" }
resource 'cicn' 10011 { png "art/image_display_10011.png" }
resource 'cicn' 10012 { png "art/image_display_10012.png" }
resource 'cicn' 10013 { png "art/image_display_10013.png" }
resource 'cicn' 10014 { png "art/image_display_10014.png" }
resource 'cicn' 10015 { png "art/image_display_10015.png" }
resource 'cicn' 10016 { png "art/image_display_10016.png" }
resource 'cicn' 10017 { png "art/image_display_10017.png" }
resource 'cicn' 10018 { png "art/image_display_10018.png" }
resource 'cicn' 10019 { png "art/image_display_10019.png" }
resource 'cicn' 10020 { png "art/image_display_10020.png" }
resource 'cicn' 10021 { png "art/image_display_10021.png" }
resource 'cicn' 10022 { png "art/image_display_10022.png" }
resource 'cicn' 10023 { png "art/image_display_10023.png" }
resource 'cicn' 10024 { png "art/image_display_10024.png" }
resource 'cicn' 10025 { png "art/image_display_10025.png" }
resource 'cicn' 10026 { png "art/image_display_10026.png" }
resource 'cicn' 10027 { png "art/image_display_10027.png" }
resource 'cicn' 10028 { png "art/image_display_10028.png" }
resource 'cicn' 10029 { png "art/image_display_10029.png" }
resource 'cicn' 10030 { png "art/image_display_10030.png" }
resource 'cicn' 10031 { png "art/image_display_10031.png" }
resource 'cicn' 10032 { png "art/image_display_10032.png" }
resource 'cicn' 10033 { png "art/image_display_10033.png" }
resource 'cicn' 10034 { png "art/image_display_10034.png" }

# The analysis window's popups: colour, alpha, save, convert, exposure and
# gamma (items numbered as the window's commands take them).
resource 'FMNU' 1000 {
    stnd "Composite over Background"   # 1
    stnd "Single Channels as Grey"     # 2
    sept                               # 3
    stnd "Colour"                      # 4
    stnd "Luminance"                   # 5
    sept                               # 6
    stnd "Red"                         # 7
    stnd "Green"                       # 8
    stnd "Blue"                        # 9
    stnd "Alpha"                       # 10
}

resource 'FMNU' 1001 {
    stnd "Use the Chosen Background"   # 1
    sept                               # 2
    stnd "Choose the Background Colour..."  # 3
}

resource 'FMNU' 1002 {
    stnd "Save a Copy..."              # 1
    sept                               # 2
    stnd "Save as Image File..."       # 3
    stnd "Save as Movie..."            # 4
}

resource 'FMNU' 1003 {
    stnd "Mirror Ball Probe"           # 1
    stnd "Angular Probe"               # 2
    sept                               # 3
    stnd "Probe to Latitude-Longitude Map..."  # 4
    stnd "Probe to Cube Faces..."      # 5
    stnd "Probe to Cube Faces Movie..."  # 6
    sept                               # 7
    stnd "Cube Faces to Cube Cross..."  # 8
    stnd "Batch of Cube Crosses..."    # 9
}

resource 'FMNU' 1004 {
    stnd "Exposure Tool"               # 1
    sept                               # 2
    stnd "Whole Range"                 # 3
    stnd "Lower End of the Range"      # 4
    stnd "Automatic Exposure"          # 5
}

resource 'FMNU' 1005 {
    stnd "Display Gamma"               # 1
    stnd "Other Gamma..."              # 2
    sept                               # 3
    stnd "Gamma 2.22"                  # 4 exponent 0.45
    stnd "Gamma 1.8"                   # 5
    stnd "Gamma 2.2"                   # 6
    stnd "Gamma 1.45"                  # 7
}

# The tool tips of the image displays' buttons: the analysis window's and,
# from 12 to 18, the tracker display's own.
resource 'STR#' 25601 {
    "Information about the image"      # 1
    "Save the image"                   # 2
    "Play the movie"                   # 3
    "Colour and channels"              # 4
    "Alpha and background"             # 5
    "Pixel values under the mouse"     # 6
    "Zoom: click to zoom in, right-click to zoom out"  # 7
    "Hand: drag to pan (X or Y keeps an axis)"  # 8
    "Pick a colour; gamma of the display"  # 9
    ""                                 # 10
    "Exposure of the float image"      # 11
    "Track the active tracks"          # 12
    "Tracking options"                 # 13
    "Show paths"                       # 14
    "Show names"                       # 15
    "Show pattern boxes"               # 16
    "Show search boxes"                # 17
    "Smooth the active tracks"         # 18
    "Convert light probes and cube faces"  # 19
}
