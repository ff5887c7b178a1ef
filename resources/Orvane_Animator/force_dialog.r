# The force dialog (layout 422): the force's transform, its type with the
# settings of each type, its sets, the reference mass and area picked from a
# rigid body, speed limit, drags, noise, falloff and region.  The popups'
# entries are in the order of the values they store.  A radio button set
# stacks its buttons 14 pixels apart: its frame spans them all.
resource 'WINT' 422 {
    view ParentWindow {
        frame 0 0 540 600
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
        view Popup { frame 20 140 270 160 id 56 label "Type:" labelwidth 90 selected 0 entry "Directional" entry "Point" entry "Attractor" entry "Drag" }
        view RadioButtonSet { frame 290 140 370 196 id 31 button "Dir" button "Point" button "Attract" button "Drag" }
        view Popup { frame 20 166 270 186 id 23 label "Affects:" labelwidth 90 selected 0 entry "None" }
        view EditText { frame 20 192 190 211 id 29 focusable box 100 192 190 211 label "Strength:" numbermode kind 3 }
        view CheckBox { frame 200 192 286 208 id 27 title "Limit speed" }
        view EditText { frame 330 192 500 211 id 28 focusable box 420 192 500 211 label "Max speed:" numbermode kind 3 }
        view CheckBox { frame 20 218 200 234 id 26 title "Reference mass" }
        view StaticText { frame 210 218 300 234 id 24 text "0" }
        view PushButton { frame 310 216 470 236 id 25 title "Pick reference" }
        view StaticText { frame 20 242 120 258 text "Directional" }
        view Popup { frame 20 262 270 282 id 33 label "Axis:" labelwidth 90 selected 0 entry "X" entry "Y" entry "Z" }
        view CheckBox { frame 280 262 420 278 id 35 title "Sample surface" }
        view StaticText { frame 430 262 520 278 id 34 text "0" }
        view CheckBox { frame 20 288 160 304 id 36 title "Occlusion" }
        view EditText { frame 170 288 340 307 id 37 focusable box 260 288 340 307 label "Samples:" numbermode kind 1 }
        view StaticText { frame 20 314 120 330 text "Point" }
        view Popup { frame 20 334 270 354 id 39 label "Mode:" labelwidth 90 selected 0 entry "Push" entry "Spin" }
        view Popup { frame 280 334 520 354 id 40 label "Axis:" labelwidth 60 selected 0 entry "X" entry "Y" entry "Z" }
        view StaticText { frame 20 360 120 376 text "Attractor" }
        view Popup { frame 20 380 300 400 id 42 label "Target:" labelwidth 90 selected 0 entry "Its position" entry "Target set" entry "Polygons" entry "Vertices" }
        view RadioButtonSet { frame 460 380 535 422 id 45 button "Model" button "Set" button "Point" }
        view Popup { frame 20 406 270 426 id 43 label "Target set:" labelwidth 90 selected 0 entry "None" }
        view EditText { frame 280 406 450 425 id 44 focusable box 370 406 450 425 label "Keep:" numbermode kind 3 }
        view CheckBox { frame 20 432 180 448 id 47 title "Use weight map" }
        view CheckBox { frame 190 432 340 448 id 49 title "Contact mode" }
        view StaticText { frame 20 456 120 472 text "Drag" }
        view EditText { frame 20 476 190 495 id 54 focusable box 100 476 190 495 label "Linear:" numbermode kind 3 }
        view EditText { frame 200 476 370 495 id 53 focusable box 280 476 370 495 label "Angular:" numbermode kind 3 }
        view EditText { frame 20 504 190 523 id 59 focusable box 100 504 190 523 label "Noise:" numbermode kind 3 }
        view EditText { frame 200 504 370 523 id 58 focusable box 280 504 370 523 label "Size:" numbermode kind 3 }
        view EditText { frame 380 504 520 523 id 61 focusable box 440 504 520 523 label "Speed:" numbermode kind 3 }
        view Popup { frame 20 530 300 550 id 60 label "Noise kind:" labelwidth 90 selected 0 entry "Adds a vector" entry "Scales the strength" }
        view EditText { frame 310 530 480 549 id 20 focusable box 390 530 480 549 label "Falloff:" numbermode kind 3 }
        view CheckBox { frame 20 560 160 576 id 21 title "Use region" }
        view EditText { frame 200 560 370 579 id 62 focusable box 280 560 370 579 label "Serial:" numbermode kind 1 }
    }
}
