# The test dialog: every kind of item the kit's classes bind or draw, with
# the ids the cases look for.
resource 'WINT' 1000 {
    view ParentWindow {
        frame 0 0 400 300
        view OKButton { frame 300 260 370 290 id 1 default title "OK" }
        view CancelButton { frame 220 260 290 290 id 2 cancel title "Cancel" }
        view EditText { frame 10 10 150 29 id 3 focusable tab 1 box 10 10 150 29 }
        view EditText { frame 10 36 150 55 id 4 focusable tab 2 box 10 36 150 55 }
        view EditText { frame 10 62 360 81 id 5 focusable tab 3 box 10 62 360 81 }
        view StaticText { frame 160 10 300 26 id 6 text "^0" }
        view StaticText { frame 160 30 300 46 id 7 text "^0x stays" }
        view CheckBox { frame 310 10 360 26 id 8 title "Bit" }
        view CheckBox { frame 310 30 360 46 id 9 title "Other" }
        view Popup { frame 160 90 300 106 id 10 selected 0 entry "Small" entry "Medium" entry "Large" }
        view TabControl { frame 10 120 150 200 id 11
            label "One" label "Two"
            view BranchItem page1 { frame 10 120 150 200 }
            view BranchItem page2 { frame 10 120 150 200 hidden }
            current page1
        }
        # The popup list's own view, shown only while it is open.
        view FWUserControl { frame 160 120 300 200 id 12 }
        # The drawn scroll bar: 16-pixel pictures inside a 1-pixel frame.
        view FWUserControl { frame 370 90 388 250 id 13 }
        # The resize grip in the bottom-right corner.
        view FWUserControl { frame 384 284 400 300 id 14 }
        view PushButton { frame 140 260 210 290 id 15 title "Other" }
        # An item whose value counts from 1.
        view FWUserControl { frame 310 50 360 80 id 16 }
    }
}

# The question box: "^0" and "^1" take the texts, OK ends with 1.
resource 'WINT' 8000 {
    view ParentWindow {
        frame 0 0 400 140
        view StaticText { frame 10 10 390 40 id 3 text "^0" }
        view StaticText { frame 10 50 390 80 id 4 text "^1" }
        view OKButton { frame 320 100 390 130 id 1 default title "OK" }
        view CancelButton { frame 240 100 310 130 id 2 cancel title "Cancel" }
    }
}

# The alert: "^0" and OK.
resource 'WINT' 9000 {
    view ParentWindow {
        frame 0 0 400 100
        view StaticText { frame 10 10 390 40 id 3 text "^0" }
        view OKButton { frame 320 60 390 90 id 1 default title "OK" }
    }
}

# The scroll bar's pictures: the first arrow, the second, the thumb and the
# track tile, normal (16027), pressed (16127) and disabled (16227).
resource 'PICT' 16027 { png "art/normal_up.png" }
resource 'PICT' 16028 { png "art/normal_down.png" }
resource 'PICT' 16029 { png "art/normal_thumb.png" }
resource 'PICT' 16030 { png "art/normal_track.png" }
resource 'PICT' 16127 { png "art/pressed_up.png" }
resource 'PICT' 16128 { png "art/pressed_down.png" }
resource 'PICT' 16129 { png "art/pressed_thumb.png" }
resource 'PICT' 16130 { png "art/pressed_track.png" }
resource 'PICT' 16227 { png "art/disabled_up.png" }
resource 'PICT' 16228 { png "art/disabled_down.png" }
resource 'PICT' 16229 { png "art/disabled_thumb.png" }
resource 'PICT' 16230 { png "art/disabled_track.png" }

# A picture with no 'PICT', only the 'cicn' an image array falls back to.
resource 'cicn' 16031 { png "art/icon_only.png" }

# Damaged pictures for a scroller drawn from image base 17027: a single
# byte (with a sound 'cicn' beside it), a zero-sized frame, a 32767 x 32767 frame
# whose data is cut off, and no 'PICT' but a 'cicn' of two bytes for the
# track.
resource 'PICT' 17027 raw { 00 }
resource 'cicn' 17027 { png "art/icon_only.png" }
resource 'PICT' 17028 raw { 000C 0000 0000 0000 0000 1101 FF }
resource 'PICT' 17029 raw { 0040 0000 0000 7FFF 7FFF 1101 }
resource 'cicn' 17030 raw { FFFF }
