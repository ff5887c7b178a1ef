# The sound dialog (layout 405).  Views 8 and 9 only mark where the volume
# and rate sliders (1008, 1009) go: they are made in code in their frames.
resource 'WINT' 405 {
    view ParentWindow {
        frame 0 0 420 384
        view StaticText { frame 10 8 410 24 id 19 text "" }
        view StaticText { frame 10 26 410 42 id 20 text "" }
        view StaticText { frame 10 50 64 64 text "Volume" }
        view StaticText { frame 66 50 120 64 text "Rate" }
        view FWView { frame 26 68 42 186 id 8 }
        view FWView { frame 82 68 98 186 id 9 }
        view EditText { frame 10 192 60 211 box 10 192 60 211 id 6 focusable numbermode kind 1 }
        view EditText { frame 66 192 116 211 box 66 192 116 211 id 7 focusable numbermode kind 1 }
        view PushButton { frame 130 50 210 70 id 11 title "Play" }
        view PushButton { frame 216 50 296 70 id 12 title "Pause" }
        view CheckBox { frame 304 52 410 68 id 13 title "Loop" }
        view StaticText { frame 130 76 230 92 id 15 text "0.00" }
        view StaticText { frame 236 76 410 92 id 16 text "0:00.00" }
        view EditText { frame 130 100 300 119 focusable box 210 100 300 119 id 22 label "Start time:" numbermode kind 3 }
        view EditText { frame 130 124 300 143 focusable box 210 124 300 143 id 23 label "Play from:" numbermode kind 3 }
        view EditText { frame 130 148 300 167 focusable box 210 148 300 167 id 24 label "Play to:" numbermode kind 3 }
        view ListBox { frame 130 176 300 298 id 31 focusable }
        view PushButton { frame 308 176 410 196 id 26 title "Add cue" }
        view PushButton { frame 308 202 410 222 id 30 title "Delete" }
        view EditText { frame 130 306 300 325 focusable box 210 306 300 325 id 27 label "Cue start:" numbermode kind 3 }
        view EditText { frame 130 330 410 349 focusable box 210 330 410 349 id 28 label "Name:" }
        view EditText { frame 130 354 300 373 focusable box 210 354 300 373 id 29 label "Length:" numbermode kind 3 }
    }
}

resource 'STR#' 25503 {
    "Play"            # 1
    "Stop"            # 2
    "Resume"          # 3
    "Pause"           # 4
    "Whole sound"     # 5 the list's first row
    "Cue "            # 6 the cue rows, with their number
    ""                # 7
    "No cue chosen"   # 8
    "File: "          # 9
    " = "             # 10 the duration's clock form
}
