# The offset key dialog: per row the axes to offset (or, for Scale, to
# multiply) in the selected elements' animation, the time offset and the
# time scale about a centre; each box enables the value beside it.
resource 'WINT' 200 {
    view ParentWindow {
        frame 0 0 420 246
        view StaticText { frame 12 14 100 30 text "Position" }
        view CheckBox { frame 104 12 126 30 id 12 title "" }
        view EditText { frame 126 12 204 31 id 15 focusable box 144 12 204 31 label "X:" numbermode kind 3 }
        view CheckBox { frame 208 12 230 30 id 13 title "" }
        view EditText { frame 230 12 308 31 id 16 focusable box 248 12 308 31 label "Y:" numbermode kind 3 }
        view CheckBox { frame 312 12 334 30 id 14 title "" }
        view EditText { frame 334 12 412 31 id 17 focusable box 352 12 412 31 label "Z:" numbermode kind 3 }
        view StaticText { frame 12 40 100 56 text "Second point" }
        view CheckBox { frame 104 38 126 56 id 24 title "" }
        view EditText { frame 126 38 204 57 id 27 focusable box 144 38 204 57 label "X:" numbermode kind 3 }
        view CheckBox { frame 208 38 230 56 id 25 title "" }
        view EditText { frame 230 38 308 57 id 28 focusable box 248 38 308 57 label "Y:" numbermode kind 3 }
        view CheckBox { frame 312 38 334 56 id 26 title "" }
        view EditText { frame 334 38 412 57 id 29 focusable box 352 38 412 57 label "Z:" numbermode kind 3 }
        view StaticText { frame 12 66 100 82 text "Scale" }
        view CheckBox { frame 104 64 126 82 id 18 title "" }
        view EditText { frame 126 64 204 83 id 21 focusable box 144 64 204 83 label "X:" numbermode kind 3 }
        view CheckBox { frame 208 64 230 82 id 19 title "" }
        view EditText { frame 230 64 308 83 id 22 focusable box 248 64 308 83 label "Y:" numbermode kind 3 }
        view CheckBox { frame 312 64 334 82 id 20 title "" }
        view EditText { frame 334 64 412 83 id 23 focusable box 352 64 412 83 label "Z:" numbermode kind 3 }
        view StaticText { frame 12 92 100 108 text "Rotation" }
        view CheckBox { frame 104 90 126 108 id 30 title "" }
        view EditText { frame 126 90 204 109 id 33 focusable box 144 90 204 109 label "X:" numbermode kind 3 }
        view CheckBox { frame 208 90 230 108 id 31 title "" }
        view EditText { frame 230 90 308 109 id 34 focusable box 248 90 308 109 label "Y:" numbermode kind 3 }
        view CheckBox { frame 312 90 334 108 id 32 title "" }
        view EditText { frame 334 90 412 109 id 35 focusable box 352 90 412 109 label "Z:" numbermode kind 3 }
        view CheckBox { frame 12 116 200 134 id 5 title "Time offset" }
        view EditText { frame 208 116 312 135 id 7 focusable numbermode kind 3 }
        view CheckBox { frame 12 142 200 160 id 6 title "Time scale" }
        view EditText { frame 208 142 312 161 id 8 focusable box 250 142 312 161 label "By:" numbermode kind 3 }
        view EditText { frame 316 142 408 161 id 9 focusable box 350 142 408 161 label "About:" numbermode kind 3 }
        view CheckBox { frame 12 168 200 186 id 10 title "Frame tables too" }
        view CheckBox { frame 208 168 408 186 id 11 title "(reserved)" }
        view PushButton { frame 320 196 408 216 id 42 default title "Apply" }
    }
}

resource 'STR#' 25514 {
    "Offset Keys"  # 1
    "The time offset or scale would move keys past the times there are or onto one another: no key was changed."  # 2
    "The offsets or scale factors would take key values past the numbers there are: no key was changed."  # 3
}
