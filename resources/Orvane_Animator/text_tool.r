# The 3-D text tool: its settings dialog (8765), the text and font entry
# (8766) and their strings (61400 as a 16-bit id, -4136; item n is string
# 61400 + n).
resource 'WINT' 8765 {
    view ParentWindow {
        frame 0 0 520 372
        view StaticText { frame 12 10 300 26 text "Bevel" }
        view EditText { frame 120 30 200 49 id 33 focusable box 12 30 200 49 label "Size:" numbermode kind 3 }
        view EditText { frame 120 56 200 75 id 34 focusable box 12 56 200 75 label "Angle:" numbermode kind 3 }
        view EditText { frame 120 82 200 101 id 35 focusable box 12 82 200 101 label "Steps:" numbermode kind 1 }
        view CheckBox { frame 12 108 250 124 id 36 title "Bevel the back" }
        view CheckBox { frame 12 128 250 144 id 37 title "Back bevel continues the front" }
        view StaticText { frame 12 154 300 170 text "Shape" }
        view EditText { frame 120 174 200 193 id 17 focusable box 12 174 200 193 label "Depth:" numbermode kind 3 }
        view EditText { frame 120 200 200 219 id 15 focusable box 12 200 200 219 label "Longest segment:" numbermode kind 3 }
        view EditText { frame 120 226 200 245 id 14 focusable box 12 226 200 245 label "Curve angle:" numbermode kind 3 }
        view CheckBox { frame 12 252 120 268 id 12 title "Smooth" }
        view EditText { frame 120 250 200 269 id 16 focusable box 120 250 200 269 label "" numbermode kind 3 }
        view StaticText { frame 206 252 300 268 text "degrees" }
        view RadioButtonSet { frame 260 30 508 90 id 10 button "A group per part" button "Sides of a kind together" button "A group per character" }
        view StaticText { frame 260 100 508 116 text "Colours" }
        view ColorButton { frame 260 122 290 142 id 20 prompt "Front face" }
        view StaticText { frame 296 124 400 140 text "Front face" }
        view ColorButton { frame 260 148 290 168 id 21 prompt "Back face" }
        view StaticText { frame 296 150 400 166 text "Back face" }
        view ColorButton { frame 260 174 290 194 id 30 prompt "Sides" }
        view StaticText { frame 296 176 400 192 text "Sides" }
        view ColorButton { frame 260 200 290 220 id 25 prompt "Front bevel" }
        view StaticText { frame 296 202 400 218 text "Front bevel" }
        view ColorButton { frame 260 226 290 246 id 26 prompt "Back bevel" }
        view StaticText { frame 296 228 400 244 text "Back bevel" }
        view FWView { frame 12 280 508 320 id 8 }
        view PushButton { frame 12 336 112 358 id 7 title "Text and Font..." }
        view PushButton { frame 120 336 200 358 id 5 title "Restore" }
        view CancelButton { frame 348 336 424 360 id 2 cancel title "Cancel" }
        view OKButton { frame 432 336 508 360 id 1 default title "OK" }
    }
}

resource 'WINT' 8766 {
    view ParentWindow {
        frame 0 0 420 76
        view StaticText { frame 8 12 52 28 id 1010 text "Text:" }
        view EditText { frame 58 10 326 29 id 1008 focusable box 58 10 326 29 label "" }
        view StaticText { frame 8 42 52 58 id 1009 text "Font:" }
        view Popup { frame 58 40 326 60 id 1007 }
        view OKButton { frame 334 10 410 34 id 1 default title "OK" }
        view CancelButton { frame 334 38 410 62 id 2 cancel title "Cancel" }
    }
}

resource 'STR#' -4136 {
    "" ""                                            # 1-2
    "Text:"                                          # 3
    "Font:"                                          # 4
    "Text And Font"                                  # 5
    "Other... (PostScript Type 1 [*.pfb])"           # 6
    "Select a font file"                             # 7
}
