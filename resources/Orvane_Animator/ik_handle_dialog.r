# The IK handle dialog (layout 415): the handle's transform, its solver and
# goals, twist and pole vector, the views' display bits and the chain's
# elements in list 1030, end effector first.
resource 'WINT' 415 {
    view ParentWindow {
        frame 0 0 520 470
        view Popup { frame 20 12 270 32 id 9 label "Position:" labelwidth 90 selected 0 entry "One channel" entry "Three channels" }
        view EditText { frame 20 40 170 59 id 6 focusable box 40 40 170 59 label "X:" numbermode kind 3 }
        view EditText { frame 178 40 328 59 id 7 focusable box 198 40 328 59 label "Y:" numbermode kind 3 }
        view EditText { frame 336 40 486 59 id 8 focusable box 356 40 486 59 label "Z:" numbermode kind 3 }
        view EditText { frame 20 64 190 83 id 16 focusable box 80 64 190 83 label "Rot X:" numbermode kind 3 }
        view EditText { frame 198 64 348 83 id 17 focusable box 218 64 348 83 label "Y:" numbermode kind 3 }
        view EditText { frame 356 64 506 83 id 18 focusable box 376 64 506 83 label "Z:" numbermode kind 3 }
        view EditText { frame 20 88 190 107 id 11 focusable box 80 88 190 107 label "Scale X:" numbermode kind 3 }
        view EditText { frame 198 88 348 107 id 12 focusable box 218 88 348 107 label "Y:" numbermode kind 3 }
        view EditText { frame 356 88 506 107 id 13 focusable box 376 88 506 107 label "Z:" numbermode kind 3 }
        view CheckBox { frame 20 112 160 128 id 14 title "Uniform scale" }
        view Popup { frame 20 140 300 160 id 20 label "Solver:" labelwidth 90 selected 0 entry "Pseudo-inverse" entry "Conjugate gradient" entry "Two bones" }
        view CheckBox { frame 20 168 180 184 id 21 title "Position goal" }
        view CheckBox { frame 190 168 370 184 id 22 title "Orientation goal" }
        view EditText { frame 20 192 190 211 id 23 focusable box 80 192 190 211 label "Twist:" numbermode kind 3 }
        view EditText { frame 20 216 190 235 id 25 focusable box 80 216 190 235 label "Pole X:" numbermode kind 3 }
        view EditText { frame 198 216 348 235 id 26 focusable box 218 216 348 235 label "Y:" numbermode kind 3 }
        view EditText { frame 356 216 506 235 id 27 focusable box 376 216 506 235 label "Z:" numbermode kind 3 }
        view PushButton { frame 20 244 180 264 id 28 title "Capture pose" }
        view CheckBox { frame 20 272 160 288 id 31 title "Solve" }
        view CheckBox { frame 170 272 320 288 id 32 title "Show twist" }
        view CheckBox { frame 330 272 500 288 id 33 title "Show pole vector" }
        view StaticText { frame 20 298 200 312 text "Chain" }
        view ListBox { frame 20 316 500 456 id 1030 focusable }
    }
}
