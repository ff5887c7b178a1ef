# The path window's dialogs: the curve colours (378), the grid and snap
# steps (379), the time and value selections (382) and the channel options
# of its add-elements command (383).
resource 'WINT' 378 {
    view ParentWindow {
        frame 0 0 360 226
        view ColorButton { frame 12 12 42 32 id 42 prompt "Background" }
        view StaticText { frame 48 14 170 30 text "Background" }
        view ColorButton { frame 12 38 42 58 id 44 prompt "Grid" }
        view StaticText { frame 48 40 170 56 text "Grid" }
        view ColorButton { frame 12 64 42 84 id 43 prompt "Curve" }
        view StaticText { frame 48 66 170 82 text "Curve" }
        view ColorButton { frame 12 90 42 110 id 41 prompt "Frame curve" }
        view StaticText { frame 48 92 170 108 text "Frame curve" }
        view ColorButton { frame 12 116 42 136 id 34 prompt "Labels" }
        view StaticText { frame 48 118 170 134 text "Labels" }
        view ColorButton { frame 12 142 42 162 id 37 prompt "Velocity" }
        view StaticText { frame 48 144 170 160 text "Velocity" }
        view ColorButton { frame 12 168 42 188 id 38 prompt "Acceleration" }
        view StaticText { frame 48 170 170 186 text "Acceleration" }
        view ColorButton { frame 180 12 210 32 id 35 prompt "Reference" }
        view StaticText { frame 216 14 348 30 text "Reference" }
        view ColorButton { frame 180 38 210 58 id 39 prompt "Handles" }
        view StaticText { frame 216 40 348 56 text "Handles" }
        view ColorButton { frame 180 64 210 84 id 40 prompt "Keys" }
        view StaticText { frame 216 66 348 82 text "Keys" }
        view ColorButton { frame 180 90 210 110 id 36 prompt "Current time" }
        view StaticText { frame 216 92 348 108 text "Current time" }
        view ColorButton { frame 180 116 210 136 id 32 prompt "Time selection" }
        view StaticText { frame 216 118 348 134 text "Time selection" }
        view ColorButton { frame 180 142 210 162 id 33 prompt "Value selection" }
        view StaticText { frame 216 144 348 160 text "Value selection" }
        view ColorButton { frame 180 168 210 188 id 28 prompt "Ruler ink" }
        view StaticText { frame 216 170 348 186 text "Ruler ink" }
        view ColorButton { frame 12 194 42 214 id 31 prompt "Ruler paper" }
        view StaticText { frame 48 196 170 212 text "Ruler paper" }
        view CancelButton { frame 188 194 264 218 id 2 cancel title "Cancel" }
        view OKButton { frame 272 194 348 218 id 1 default title "OK" }
    }
}

resource 'WINT' 379 {
    view ParentWindow {
        frame 0 0 330 236
        view StaticText { frame 12 10 318 26 text "Grid lines" }
        view EditText { frame 12 30 160 49 id 5 focusable box 100 30 160 49 label "Time step:" numbermode kind 3 }
        view EditText { frame 170 30 318 49 id 6 focusable box 258 30 318 49 label "Value step:" numbermode kind 3 }
        view EditText { frame 12 56 160 75 id 7 focusable box 100 56 160 75 label "Closest (px):" numbermode kind 1 }
        view EditText { frame 170 56 318 75 id 8 focusable box 258 56 318 75 label "Closest (px):" numbermode kind 1 }
        view StaticText { frame 12 86 318 102 text "Snapping with Caps Lock" }
        view EditText { frame 12 106 160 125 id 10 focusable box 100 106 160 125 label "Time step:" numbermode kind 3 }
        view EditText { frame 170 106 318 125 id 11 focusable box 258 106 318 125 label "Value step:" numbermode kind 3 }
        view CheckBox { frame 12 132 318 148 id 12 title "Snap to the grid steps" }
        view EditText { frame 12 156 160 175 id 14 focusable box 100 156 160 175 label "Divisions:" numbermode kind 1 }
        view Popup { frame 170 156 318 176 id 15 entry "Even ticks" entry "Half-division ticks" entry "Quarter ticks" entry "Alternate ticks" }
        view CancelButton { frame 158 204 234 228 id 2 cancel title "Cancel" }
        view OKButton { frame 242 204 318 228 id 1 default title "OK" }
    }
}

resource 'WINT' 382 {
    view ParentWindow {
        frame 0 0 300 140
        view StaticText { frame 12 10 288 26 text "Time selection" }
        view EditText { frame 12 30 140 49 id 5 focusable box 60 30 140 49 label "From:" numbermode kind 3 }
        view EditText { frame 150 30 288 49 id 6 focusable box 196 30 288 49 label "To:" numbermode kind 3 }
        view StaticText { frame 12 58 288 74 text "Value selection" }
        view EditText { frame 12 78 140 97 id 8 focusable box 60 78 140 97 label "From:" numbermode kind 3 }
        view EditText { frame 150 78 288 97 id 9 focusable box 196 78 288 97 label "To:" numbermode kind 3 }
        view CancelButton { frame 128 108 204 132 id 2 cancel title "Cancel" }
        view OKButton { frame 212 108 288 132 id 1 default title "OK" }
    }
}

resource 'WINT' 383 {
    view ParentWindow {
        frame 0 0 340 280
        view RadioButtonSet { frame 12 12 328 62 id 5 button "Every channel" button "Layout channels" button "By group" labelwidth 100 }
        view CheckBox { frame 24 72 328 88 id 7 title "Element folder" }
        view CheckBox { frame 24 90 328 106 id 8 title "Transform" }
        view CheckBox { frame 24 108 328 124 id 9 title "Folder 30000" }
        view CheckBox { frame 24 126 328 142 id 10 title "Parameters" }
        view CheckBox { frame 24 144 328 160 id 11 title "Folder 1000000" }
        view CheckBox { frame 24 162 328 178 id 12 title "Folder 20000" }
        view CheckBox { frame 24 180 328 196 id 13 title "Every other channel" }
        view CheckBox { frame 12 208 328 224 id 14 title "A folder row for each element" }
        view CancelButton { frame 168 246 244 270 id 2 cancel title "Cancel" }
        view OKButton { frame 252 246 328 270 id 1 default title "OK" }
    }
}

resource 'WINT' 806 {    # fill velocity
    view ParentWindow {
        frame 0 0 300 132
        view Popup { frame 12 12 288 32 id 7 entry "The speed typed" entry "The first changed key's speed" }
        view EditText { frame 12 42 200 61 id 6 focusable box 120 42 200 61 label "Speed:" numbermode kind 3 }
        view Popup { frame 12 70 288 90 id 8 entry "Every key" entry "The selected keys" }
        view CancelButton { frame 128 100 204 124 id 2 cancel title "Cancel" }
        view OKButton { frame 212 100 288 124 id 1 default title "OK" }
    }
}
