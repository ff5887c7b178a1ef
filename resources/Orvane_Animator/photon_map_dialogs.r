# A light's photon-map file (layout 428): the path (4, bounded by the right
# edge of 3), what the file holds (12), choose (7), new (15), delete (9) and
# what a render does with a file that no longer fits (13).
resource 'WINT' 428 {
    view ParentWindow {
        frame 0 0 460 170
        view FWView { frame 10 10 450 30 id 3 }
        view StaticText { frame 10 12 60 26 text "File:" }
        view StaticText { frame 60 12 450 26 id 4 text "N/A" }
        view StaticText { frame 10 38 450 52 id 12 text "" }
        view PushButton { frame 10 62 110 84 id 7 title "Choose..." }
        view PushButton { frame 118 62 218 84 id 15 title "New..." }
        view PushButton { frame 226 62 326 84 id 9 title "Delete" }
        view StaticText { frame 10 98 170 112 text "When the file does not fit" }
        view Popup { frame 170 94 450 114 id 13 entry "Use it anyway" entry "Stop the render" }
        view CancelButton { frame 280 136 360 160 id 2 cancel title "Cancel" }
        view OKButton { frame 368 136 450 160 id 1 default title "OK" }
    }
}

# A photon-map file that does not fit its light: one row of the list made
# over view 9 for each setting compared, the differing ones marked.
resource 'WINT' 429 {
    view ParentWindow {
        frame 0 0 360 300
        view StaticText { frame 10 10 350 40 text "The photon-map file was made with other settings than the light has now. Use it anyway?" }
        view FWView { frame 10 46 350 256 id 9 }
        view CancelButton { frame 190 266 270 290 id 2 cancel title "Cancel" }
        view OKButton { frame 278 266 350 290 id 1 default title "OK" }
    }
}

# The database options of the photon bake: the step as a length (6) or as a
# percentage of the smallest photon radius (8), chosen by 7; the edges shown
# (11) in their colour (12); "Edge Subdivision Max" (13) is the word the
# renderer reads as its subdivision limit.
resource 'WINT' 805 {
    view ParentWindow {
        frame 0 0 360 200
        view RadioButtonSet { frame 10 10 150 58 id 7 button "Segment Length" button "Segment Percent" labelwidth 0 }
        view EditText { frame 160 10 240 29 box 160 10 240 29 id 6 focusable numbermode kind 3 }
        view EditText { frame 160 38 240 57 box 160 38 240 57 id 8 focusable numbermode kind 3 }
        view StaticText { frame 10 68 350 82 id 9 text "" }
        view CheckBox { frame 10 92 150 108 id 11 title "Show Edges" }
        view ColorButton { frame 160 91 200 108 id 12 prompt "Edge colour" }
        view StaticText { frame 10 120 160 134 text "Edge Subdivision Max" }
        view EditText { frame 160 118 240 137 box 160 118 240 137 id 13 focusable numbermode kind 1 }
        view CancelButton { frame 190 166 270 190 id 2 cancel title "Cancel" }
        view OKButton { frame 278 166 350 190 id 1 default title "OK" }
    }
}
