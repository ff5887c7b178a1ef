# The cloth plug-in's resource file: its dialog layouts and the pictures of
# its lists come with the settings dialog and the progress window.

# The settings dialog: the world values, the object list with the selected
# object's settings, and the data folder, one tab each.  Item 4 is the role
# popup's own view, shown only while it is open.
resource 'WINT' 4000 {
    view ParentWindow {
        frame 0 0 560 440
        view TabControl { frame 8 8 552 392 id 7
            label "World" label "Objects" label "Data"
            view BranchItem world { frame 8 8 552 392
                view StaticText { frame 20 46 200 62 text "Substeps per frame" }
                view EditText { frame 210 44 300 63 id 10 focusable tab 1 box 210 44 300 63 }
                view StaticText { frame 20 74 200 90 text "Gravity" }
                view EditText { frame 210 72 300 91 id 11 focusable tab 2 box 210 72 300 91 }
                view StaticText { frame 20 102 200 118 text "Collision distance" }
                view EditText { frame 210 100 300 119 id 12 focusable tab 3 box 210 100 300 119 }
                view StaticText { frame 20 130 200 146 text "Collision checks" }
                view EditText { frame 210 128 300 147 id 13 focusable tab 4 box 210 128 300 147 }
                view StaticText { frame 20 158 200 174 text "Maximum refinement" }
                view EditText { frame 210 156 300 175 id 14 focusable tab 5 box 210 156 300 175 }
                view StaticText { frame 20 186 200 202 text "Tolerance" }
                view EditText { frame 210 184 300 203 id 15 focusable tab 6 box 210 184 300 203 }
                view Popup { frame 20 216 400 234 id 51 label "Playback:" labelwidth 190 selected 0 entry "Simulate" entry "Play the stored frames" }
            }
            view BranchItem objects { frame 8 8 552 392 hidden
                view FWUserControl { frame 16 40 236 380 id 3 }
                view FWUserControl { frame 16 40 120 100 id 4 }
                view StaticText { frame 250 40 540 56 id 17 text "" }
                view StaticText { frame 250 66 340 82 text "Role" }
                view EditText { frame 350 64 420 83 id 19 focusable tab 7 box 350 64 420 83 }
                view StaticText { frame 250 90 340 106 text "Mass" }
                view EditText { frame 350 88 420 107 id 18 focusable tab 8 box 350 88 420 107 }
                view StaticText { frame 250 114 340 130 text "Friction" }
                view EditText { frame 350 112 420 131 id 22 focusable tab 9 box 350 112 420 131 }
                view StaticText { frame 250 138 340 154 text "Drag" }
                view EditText { frame 350 136 420 155 id 35 focusable tab 10 box 350 136 420 155 }
                view CheckBox { frame 430 64 545 80 id 21 title "Self collision" unchecked }
                view Popup { frame 250 164 540 182 id 24 label "Stretch model:" labelwidth 100 selected 0 entry "Model 1" entry "Model 2" entry "Model 3" }
                view EditText { frame 250 190 420 209 id 25 label "Stiffness:" focusable tab 11 box 350 190 420 209 }
                view EditText { frame 250 214 420 233 id 26 label "Damping:" focusable tab 12 box 350 214 420 233 }
                view EditText { frame 250 238 420 257 id 27 label "Damping:" focusable tab 13 box 350 238 420 257 }
                view Popup { frame 250 266 540 284 id 29 label "Bend model:" labelwidth 100 selected 0 entry "None" entry "Model 2" entry "Model 3" entry "Model 4" }
                view StaticText { frame 250 292 340 308 text "Bend stiffness" }
                view EditText { frame 350 290 420 309 id 31 focusable tab 14 box 350 290 420 309 }
                view StaticText { frame 250 316 340 332 text "Bend damping" }
                view EditText { frame 350 314 420 333 id 30 focusable tab 15 box 350 314 420 333 }
                view StaticText { frame 430 292 500 308 text "View steps" }
                view EditText { frame 505 290 545 309 id 33 focusable tab 16 box 505 290 545 309 }
                view StaticText { frame 430 316 500 332 text "Render steps" }
                view EditText { frame 505 314 545 333 id 34 focusable tab 17 box 505 314 545 333 }
                view CheckBox { frame 250 344 400 360 id 36 title "Weight map 1" unchecked }
                view CheckBox { frame 400 344 545 360 id 37 title "Weight map 2" unchecked }
            }
            view BranchItem data { frame 8 8 552 392 hidden
                view StaticText { frame 20 46 140 62 text "Data folder:" }
                view StaticText { frame 150 46 420 62 id 48 text "" }
                view PushButton { frame 430 42 540 66 id 45 title "Rename..." }
                view StaticText { frame 20 78 140 94 text "Frame files:" }
                view StaticText { frame 150 78 420 94 id 42 text "0" }
                view StaticText { frame 20 104 140 120 text "Stored frames:" }
                view StaticText { frame 150 104 420 120 id 43 text "n/a" }
                view PushButton { frame 430 100 540 124 id 44 title "Delete Files" }
            }
            current world
        }
        view OKButton { frame 470 404 550 430 id 1 default title "OK" }
        view CancelButton { frame 380 404 460 430 id 2 cancel title "Cancel" }
    }
}

# The data folder's new name.
resource 'WINT' 21002 {
    view ParentWindow {
        frame 0 0 360 110
        view StaticText { frame 10 12 350 28 text "New name of the data folder:" }
        view EditText { frame 10 36 350 55 id 3 focusable tab 1 box 10 36 350 55 }
        view OKButton { frame 270 72 350 98 id 1 default title "OK" }
        view CancelButton { frame 180 72 260 98 id 2 cancel title "Cancel" }
    }
}

# A question: "^0" and "^1" take the texts, OK ends it with 1.
resource 'WINT' 8000 {
    view ParentWindow {
        frame 0 0 420 130
        view StaticText { frame 10 10 410 50 id 3 text "^0" }
        view StaticText { frame 10 56 410 80 id 4 text "^1" }
        view OKButton { frame 340 92 410 118 id 1 default title "OK" }
        view CancelButton { frame 260 92 330 118 id 2 cancel title "Cancel" }
    }
}

# An alert.
resource 'WINT' 9000 {
    view ParentWindow {
        frame 0 0 420 130
        view StaticText { frame 10 10 410 50 id 3 text "^0" }
        view StaticText { frame 10 56 410 80 id 4 text "^1" }
        view OKButton { frame 340 92 410 118 id 1 default title "OK" }
    }
}

# The object list's role icons: none, deflector, cloth, rigid.
resource 'PICT' 3301 { png "art/role_3301.png" }
resource 'PICT' 3302 { png "art/role_3302.png" }
resource 'PICT' 3303 { png "art/role_3303.png" }
resource 'PICT' 3304 { png "art/role_3304.png" }

# The object list's scroll bar: the first arrow, the second, the thumb and
# the track tile, normal (16027), pressed (16127) and disabled (16227).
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

# The run's progress window: the total bar (4) and the substep bar (6) with
# their texts (7, 8), the frame, run and remaining times (13, 14, 15), the
# collision and iteration counts (19, 20), the message (21), Close and Stop.
resource 'WINT' 21001 {
    view ParentWindow {
        frame 0 0 420 230
        view StaticText { frame 10 10 300 26 id 7 text "Total simulation" }
        view FWUserControl { frame 10 30 300 44 id 4 }
        view StaticText { frame 10 54 300 70 id 8 text "Current frame" }
        view FWUserControl { frame 10 74 300 88 id 6 }
        view StaticText { frame 310 10 410 26 id 9 text "Frame time:" }
        view StaticText { frame 310 30 410 46 id 13 text "00:00:01" }
        view StaticText { frame 310 54 410 70 id 10 text "Elapsed:" }
        view StaticText { frame 310 74 410 90 id 14 text "00:00:01" }
        view StaticText { frame 310 98 410 114 id 11 text "Remaining:" }
        view StaticText { frame 310 118 410 134 id 15 text "00:00:01" }
        view StaticText { frame 10 100 90 116 id 16 text "Collisions:" }
        view StaticText { frame 95 100 160 116 id 19 text "0" }
        view StaticText { frame 170 100 250 116 id 17 text "Iterations:" }
        view StaticText { frame 255 100 300 116 id 20 text "0" }
        view StaticText { frame 10 140 410 170 id 21 text "" }
        view PushButton { frame 230 190 310 220 id 22 title "Close" }
        view PushButton { frame 320 190 410 220 id 23 title "Stop" }
    }
}

