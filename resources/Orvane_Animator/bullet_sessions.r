# The rigid-body session settings dialog: the set of elements that take
# part, the world's scale and gravity, the solver's steps, the range to
# simulate and when resting bodies fall asleep.
resource 'WINT' 431 {
    view ParentWindow {
        frame 0 0 330 330
        view StaticText { frame 12 14 110 28 text "Elements:" }
        view Popup { frame 110 10 318 30 id 3 entry "No objects" }
        view StaticText { frame 12 44 110 58 text "World scale" }
        view EditText { frame 110 42 190 61 box 110 42 190 61 id 5 focusable }
        view StaticText { frame 12 70 110 84 text "Gravity" }
        view EditText { frame 110 68 190 87 box 110 68 190 87 id 6 focusable }
        view StaticText { frame 12 100 110 114 text "Steps per frame" }
        view EditText { frame 110 98 190 117 box 110 98 190 117 id 8 focusable }
        view StaticText { frame 12 126 110 140 text "Sub-steps" }
        view EditText { frame 110 124 190 143 box 110 124 190 143 id 9 focusable }
        view CheckBox { frame 12 154 318 170 id 11 title "The whole animation" }
        view StaticText { frame 12 180 110 194 text "From frame" }
        view EditText { frame 110 178 190 197 box 110 178 190 197 id 12 focusable }
        view StaticText { frame 12 206 110 220 text "To frame" }
        view EditText { frame 110 204 190 223 box 110 204 190 223 id 13 focusable }
        view CheckBox { frame 12 232 318 248 id 14 title "Draw only the session's elements" }
        view StaticText { frame 12 260 110 274 text "Sleep below" }
        view EditText { frame 110 258 160 277 box 110 258 160 277 id 16 focusable }
        view StaticText { frame 164 260 200 274 text "m/s" }
        view EditText { frame 200 258 250 277 box 200 258 250 277 id 17 focusable }
        view StaticText { frame 254 260 318 274 text "deg/s" }
        view StaticText { frame 12 290 110 304 text "for seconds" }
        view EditText { frame 110 288 160 307 box 110 288 160 307 id 18 focusable }
    }
}

# The session manager: the sessions in their order (drag rows to reorder).
resource 'WINT' 430 {
    view ParentWindow {
        frame 0 0 320 250
        view ListBox { frame 12 12 208 238 id 8 focusable }
        view PushButton { frame 220 12 308 32 id 5 title "New" }
        view PushButton { frame 220 40 308 60 id 6 title "Edit" }
        view PushButton { frame 220 68 308 88 id 3 title "Rename" }
        view PushButton { frame 220 96 308 116 id 4 title "Delete" }
        view PushButton { frame 220 218 308 238 id 9 title "Done" }
    }
}

# The elements that stand in the way of a simulation run (a list made in
# code in the frame of view 3), what is wrong with them (4), and whether OK
# fixes them (6, inactive when the run cannot go on whatever the answer).
# Not 807: the vector-art importer's dialog has that number; 436 is the
# environment dialog's.
resource 'WINT' 809 {
    view ParentWindow {
        frame 0 0 360 320
        view FWView { frame 10 10 350 200 id 3 }
        view StaticText { frame 10 206 350 250 id 4 text "" }
        view StaticText { frame 10 254 350 270 id 6 text "OK fixes them, with undo." }
        view CancelButton { frame 190 286 270 310 id 2 cancel title "Cancel" }
        view OKButton { frame 278 286 350 310 id 1 default title "OK" }
    }
}
