# The splash screen and about box: the background (item 1), the progress
# text (2) and bar (3), and the two picture groups (7, 8).
resource 'PICT' 6000 { png "art/splash_6000.png" }
resource 'PICT' 6001 { png "art/splash_6001.png" }
resource 'PICT' 6002 { png "art/splash_6002.png" }

resource 'WINT' 129 {
    view ParentWindow {
        frame 0 0 400 300
        view FWView { frame 0 0 400 260 id 1 }
        view FWView { frame 10 264 390 278 id 2 }
        view FWView { frame 10 282 390 294 id 3 }
        view Group { frame 16 16 66 66 id 7 style 5 }
        view Group { frame 334 16 384 66 id 8 style 5 }
    }
}
