# The image grains plug-in's settings dialog.

resource 'WINT' 1000 {
    view ParentWindow {
        frame 0 0 420 330
        view StaticText { frame 10 12 170 28 text "Grain width factor (x)" }
        view EditText { frame 180 10 260 29 id 1003 focusable tab 1 box 180 10 260 29 }
        view StaticText { frame 10 40 170 56 text "Grain depth factor (z)" }
        view EditText { frame 180 38 260 57 id 1004 focusable tab 2 box 180 38 260 57 }
        view StaticText { frame 10 68 170 84 text "Grain shape" }
        view Popup { frame 180 66 330 84 id 1005 selected 1 entry "Plane" entry "Cube" entry "Rounded Cube" entry "Cylinder" entry "Rounded Cylinder" entry "Cone" entry "Copy of Child Group" }
        view StaticText { frame 10 96 170 112 text "Horizontal spacing (x)" }
        view EditText { frame 180 94 260 113 id 1006 focusable tab 3 box 180 94 260 113 }
        view StaticText { frame 10 124 170 140 text "Height scale" }
        view EditText { frame 180 122 260 141 id 1007 focusable tab 4 box 180 122 260 141 }
        view StaticText { frame 10 152 170 168 text "Depth spacing (z)" }
        view EditText { frame 180 150 260 169 id 1008 focusable tab 5 box 180 150 260 169 }
        view StaticText { frame 10 180 170 196 text "Brightness threshold" }
        view EditText { frame 180 178 260 197 id 1013 focusable tab 6 box 180 178 260 197 }
        view StaticText { frame 10 208 170 224 text "First frame" }
        view EditText { frame 180 206 260 225 id 1014 focusable tab 7 box 180 206 260 225 }
        view StaticText { frame 10 236 170 252 text "Last frame" }
        view EditText { frame 180 234 260 253 id 1015 focusable tab 8 box 180 234 260 253 }
        view StaticText { frame 10 264 90 280 text "Image file" }
        view EditText { frame 100 262 320 281 id 1009 focusable tab 9 box 100 262 320 281 }
        view PushButton { frame 330 260 410 284 id 1010 title "Choose..." }
        view OKButton { frame 340 296 410 320 id 1 default title "OK" }
        view CancelButton { frame 260 296 330 320 id 2 cancel title "Cancel" }
    }
}
