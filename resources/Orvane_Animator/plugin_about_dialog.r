# The about box of a plug-in.  Items 8 (the icon) and 16 to 18 (author,
# description, copyright) are drawn by the code.
resource 'WINT' 20000 {
    view ParentWindow {
        frame 0 0 380 262
        view FWView { frame 12 12 44 44 id 8 }
        view StaticText { frame 56 12 368 28 id 7 text "" }
        view StaticText { frame 56 30 368 46 id 9 text "" }
        view StaticText { frame 56 50 120 66 text "Version:" }
        view StaticText { frame 124 50 368 66 id 15 text "" }
        view FWView { frame 12 76 368 108 id 16 }
        view FWView { frame 12 114 368 170 id 17 }
        view FWView { frame 12 176 368 224 id 18 }
        view CancelButton { frame 204 230 280 254 id 2 cancel title "Cancel" }
        view OKButton { frame 292 230 368 254 id 1 default title "OK" }
    }
}

resource 'STR#' 27005 {
    "Flare plug-in"  # 1 gallery file type 'TWpF'
    "Model plug-in"  # 2 gallery file type 'TWpM'
}
