# The questions about time and files.  Item 4 of the frame range and items
# 1005 and 1006 of the save question are drawn by the code.

# A range of frames; button 7 exchanges the two fields.
resource 'WINT' 312 {
    view ParentWindow {
        frame 0 0 300 140
        view FWView { frame 12 10 288 42 id 4 }
        view EditText { frame 12 50 150 69 id 5 focusable box 60 50 150 69 label "From:" }
        view EditText { frame 12 74 150 93 id 6 focusable box 60 74 150 93 label "To:" }
        view PushButton { frame 164 60 240 84 id 7 title "Swap" }
        view CancelButton { frame 128 106 204 130 id 2 cancel title "Cancel" }
        view OKButton { frame 212 106 288 130 id 1 default title "OK" }
    }
}

# The frame rate, and whether frames are rendered as two fields.
resource 'WINT' 311 {
    view ParentWindow {
        frame 0 0 280 110
        view EditText { frame 12 14 200 33 id 5 focusable box 120 14 200 33 label "Frames per second:" }
        view CheckBox { frame 12 42 200 58 id 6 title "Fields" }
        view CancelButton { frame 108 76 184 100 id 2 cancel title "Cancel" }
        view OKButton { frame 192 76 268 100 id 1 default title "OK" }
    }
}

# Save a changed file before it is closed.
resource 'WINT' 307 {
    view ParentWindow {
        frame 0 0 380 116
        view FWView { frame 14 14 46 46 id 1005 }
        view FWView { frame 60 14 366 66 id 1006 }
        view PushButton { frame 14 80 110 104 id 1004 title "Don't Save" }
        view CancelButton { frame 206 80 282 104 id 2 cancel title "Cancel" }
        view OKButton { frame 290 78 366 107 id 1002 default title "Save" }
    }
}

resource 'STR#' 25125 {
    "Save the changes to \"^0\" in \"^1\" before closing?"  # 1 ^0 the file, ^1 its folder
    "Collect the files into:"                # 2 the collect destination
    "Done"                                   # 3 Cancel of a question asked again
}
