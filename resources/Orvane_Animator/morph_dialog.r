# The morph dialog: the current set (popup 19) and its records, one row each
# in view 5 made from the hidden templates 6 to 10 (the row's frame, the on
# box, the file's name, the weight slider and field); the preview in view 3
# with its jog (made in code in view 22); the icon buttons are made in code
# over views 23 to 27 (first frame, play backward, play or stop, play
# forward, last frame: icons 132, 134, 130, 133, 131), 33 (display options,
# menu 244: 4006) and 34 (zoom: 4002); the projection button pops menu 217.
resource 'WINT' 413 {
    view ParentWindow {
        frame 0 0 620 380
        view StaticText { frame 10 10 60 26 text "Set:" }
        view Popup { frame 60 8 250 28 id 19 entry "None" }
        view PushButton { frame 10 34 80 54 id 17 title "New..." }
        view PushButton { frame 86 34 156 54 id 18 title "Delete" }
        view PushButton { frame 162 34 250 54 id 20 title "Rename..." }
        view CheckBox { frame 16 65 32 81 id 7 title "" }
        view StaticText { frame 34 66 140 80 id 8 text "" }
        view ColorSlider { frame 144 63 262 81 id 9 range -1 1 0 steps 0 }
        view EditText { frame 266 64 324 82 box 266 64 324 82 id 10 focusable }
        view Group { frame 12 62 328 84 id 6 title "" }
        # After the templates: the first view found under a point takes the click.
        view FWView { frame 10 60 330 290 id 5 }
        view PushButton { frame 10 298 110 318 id 11 title "Add Targets..." }
        view PushButton { frame 116 298 186 318 id 12 title "Remove" }
        view PushButton { frame 192 298 290 318 id 13 title "Show Curves" }
        view CheckBox { frame 10 326 160 342 id 14 title "Show new curves" }
        view Popup { frame 164 324 330 344 id 15 entry "Linear" entry "Spline" entry "Tension, Continuity, Bias" entry "Step" entry "Smooth" entry "Bezier" entry "Weighted Bezier" }
        view StaticText { frame 10 354 70 368 text "Match by:" }
        view Popup { frame 70 350 250 370 id 31 entry "First group" entry "Name and points" entry "Order" entry "Name" entry "Points" }
        view PushButton { frame 256 350 330 370 id 32 title "Reload" }
        view StaticText { frame 340 10 610 26 id 30 text "" }
        view FWView { frame 340 30 610 290 id 3 }
        view FWView { frame 340 296 610 316 id 22 }
        view FWView { frame 340 322 362 342 id 23 }
        view FWView { frame 364 322 386 342 id 24 }
        view FWView { frame 388 322 410 342 id 25 }
        view FWView { frame 412 322 434 342 id 26 }
        view FWView { frame 436 322 458 342 id 27 }
        view CheckBox { frame 466 324 610 340 id 28 title "Follow scene time" }
        view FWView { frame 340 350 366 370 id 33 }
        view FWView { frame 372 350 398 370 id 34 }
        view PushButton { frame 404 350 494 370 id 1035 title "Projection" }
    }
}
