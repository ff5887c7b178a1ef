# The small option questions.  The lock pictures (items 8 and 9 of the
# aspect question, 'cicn' 150 and 151) and the envelope message (item 7)
# are drawn by the code; view 10 of the drag angle only marks where the
# horizon (1010) goes.

# A size with its aspect; the lock beside the width or the height keeps it.
resource 'WINT' 310 {
    view ParentWindow {
        frame 0 0 300 150
        view EditText { frame 12 12 170 31 id 5 focusable box 80 12 170 31 label "Width:" }
        view EditText { frame 12 38 170 57 id 6 focusable box 80 38 170 57 label "Height:" }
        view EditText { frame 12 64 170 83 id 7 focusable box 80 64 170 83 label "Aspect:" }
        view FWUserControl { frame 176 12 192 28 id 8 }
        view FWUserControl { frame 176 38 192 54 id 9 }
        view Popup { frame 200 12 288 32 id 10 entry "mm" entry "cm" entry "inch" }
        view CancelButton { frame 128 116 204 140 id 2 cancel title "Cancel" }
        view OKButton { frame 212 116 288 140 id 1 default title "OK" }
    }
}

# The layout window's cell width and row height.
resource 'WINT' 366 {
    view ParentWindow {
        frame 0 0 280 110
        view EditText { frame 12 12 160 31 id 4 focusable box 100 12 160 31 label "Cell width:" }
        view EditText { frame 12 38 160 57 id 5 focusable box 100 38 160 57 label "Row height:" }
        view PushButton { frame 180 24 268 48 id 6 title "Defaults" }
        view CancelButton { frame 108 76 184 100 id 2 cancel title "Cancel" }
        view OKButton { frame 192 76 268 100 id 1 default title "OK" }
    }
}

# The direction of the constrained drag.
resource 'WINT' 308 {
    view ParentWindow {
        frame 0 0 300 150
        view FWView { frame 12 12 92 92 id 10 }
        view EditText { frame 104 12 220 31 id 4 focusable box 160 12 220 31 label "Angle:" }
        view PushButton { frame 104 44 148 64 id 6 title "0" }
        view PushButton { frame 152 44 196 64 id 7 title "90" }
        view PushButton { frame 200 44 244 64 id 8 title "45" }
        view PushButton { frame 248 44 292 64 id 9 title "135" }
        view CancelButton { frame 128 116 204 140 id 2 cancel title "Cancel" }
        view OKButton { frame 212 116 288 140 id 1 default title "OK" }
    }
}

# The frames and tolerance of a curve fit.
resource 'WINT' 329 {
    view ParentWindow {
        frame 0 0 280 130
        view EditText { frame 12 12 170 31 id 5 focusable box 90 12 170 31 label "From frame:" }
        view EditText { frame 12 38 170 57 id 6 focusable box 90 38 170 57 label "To frame:" }
        view EditText { frame 12 64 170 83 id 7 focusable box 90 64 170 83 label "Tolerance:" }
        view CancelButton { frame 108 96 184 120 id 2 cancel title "Cancel" }
        view OKButton { frame 192 96 268 120 id 1 default title "OK" }
    }
}

# Whether a channel's curve changes its kind.
resource 'WINT' 334 {
    view ParentWindow {
        frame 0 0 360 112
        view FWView { frame 14 14 346 66 id 7 }
        view CancelButton { frame 196 76 262 100 id 2 cancel title "Keep" }
        view OKButton { frame 270 74 346 103 id 1 default title "Change" }
    }
}

# The channels whose keys met; view 6 only marks where the list (1006) goes.
resource 'WINT' 338 {
    view ParentWindow {
        frame 0 0 320 220
        view StaticText { frame 12 10 308 26 text "Keys of these channels met:" }
        view FWView { frame 12 32 308 176 id 6 }
        view OKButton { frame 232 186 308 210 id 1 default title "OK" }
    }
}

# A jolt of the layout window's keys; item 10 is the preview the code draws.
resource 'WINT' 372 {
    view ParentWindow {
        frame 0 0 360 190
        view StaticText { frame 12 10 348 26 id 4 text "" }
        view EditText { frame 12 34 170 53 id 5 focusable box 90 34 170 53 label "Amplitude:" }
        view EditText { frame 12 60 170 79 id 6 focusable box 90 60 170 79 label "Cycles:" }
        view EditText { frame 12 86 170 105 id 7 focusable box 90 86 170 105 label "Decay:" }
        view CheckBox { frame 12 112 170 128 id 8 title "Percent" }
        view CheckBox { frame 12 132 170 148 id 9 title "Invert" }
        view FWUserControl { frame 184 34 348 148 id 10 }
        view CancelButton { frame 188 156 264 180 id 2 cancel title "Cancel" }
        view OKButton { frame 272 156 348 180 id 1 default title "OK" }
    }
}

resource 'STR#' 27003 {
    " (percent)"  # 1 the jolt's and spring's titles in percent mode
}

# Which kinds of elements a view shows (bits 0 to 5 of its element word).
resource 'WINT' 385 {
    view ParentWindow {
        frame 0 0 300 150
        view CheckBox { frame 12 12 140 28 id 5 title "Cameras" }
        view CheckBox { frame 12 34 140 50 id 6 title "Lights" }
        view CheckBox { frame 12 56 140 72 id 7 title "Groups" }
        view CheckBox { frame 150 12 288 28 id 8 title "Effectors" }
        view CheckBox { frame 150 34 288 50 id 10 title "Paths" }
        view CheckBox { frame 150 56 288 72 id 9 title "Forces" }
        view CancelButton { frame 128 116 204 140 id 2 cancel title "Cancel" }
        view OKButton { frame 212 116 288 140 id 1 default title "OK" }
    }
}

# The size of a view window's content; button 7 takes its screen's.
resource 'WINT' 368 {
    view ParentWindow {
        frame 0 0 300 110
        view EditText { frame 12 12 160 31 id 5 focusable box 80 12 160 31 label "Width:" }
        view EditText { frame 12 38 160 57 id 6 focusable box 80 38 160 57 label "Height:" }
        view PushButton { frame 180 24 288 48 id 7 title "Screen size" }
        view CancelButton { frame 128 76 204 100 id 2 cancel title "Cancel" }
        view OKButton { frame 212 76 288 100 id 1 default title "OK" }
    }
}

# Render every n-th frame of the range.
resource 'WINT' 317 {
    view ParentWindow {
        frame 0 0 260 90
        view EditText { frame 12 14 160 33 id 2 focusable box 100 14 160 33 label "Frame step:" }
        view CancelButton { frame 88 56 164 80 id 3 cancel title "Cancel" }
        view OKButton { frame 172 56 248 80 id 1 default title "OK" }
    }
}

# Random offsets of the layout window's keys.
resource 'WINT' 371 {
    view ParentWindow {
        frame 0 0 300 140
        view StaticText { frame 12 10 288 26 id 4 text "" }
        view EditText { frame 12 34 170 53 id 8 focusable box 90 34 170 53 label "Amplitude:" }
        view EditText { frame 12 60 170 79 id 7 focusable box 90 60 170 79 label "Seed:" }
        view CheckBox { frame 12 86 170 102 id 6 title "Percent" }
        view CancelButton { frame 128 106 204 130 id 2 cancel title "Cancel" }
        view OKButton { frame 212 106 288 130 id 1 default title "OK" }
    }
}

# A spring over the layout window's keys; item 15 is the graph the code
# draws, whose markers and curve can be dragged.
resource 'WINT' 373 {
    view ParentWindow {
        frame 0 0 420 250
        view StaticText { frame 12 10 408 26 id 4 text "" }
        view EditText { frame 12 34 170 53 id 5 focusable box 100 34 170 53 label "Amplitude:" }
        view EditText { frame 12 58 170 77 id 6 focusable box 100 58 170 77 label "Cycles:" }
        view EditText { frame 12 82 170 101 id 7 focusable box 100 82 170 101 label "Phase:" }
        view EditText { frame 12 106 170 125 id 11 focusable box 100 106 170 125 label "Ease in:" }
        view EditText { frame 12 130 170 149 id 10 focusable box 100 130 170 149 label "In power:" }
        view EditText { frame 12 154 170 173 id 9 focusable box 100 154 170 173 label "Ease out:" }
        view EditText { frame 12 178 170 197 id 8 focusable box 100 178 170 197 label "Out power:" }
        view CheckBox { frame 184 178 290 194 id 12 title "Percent" }
        view CheckBox { frame 300 178 408 194 id 13 title "Invert" }
        view FWUserControl { frame 184 34 408 170 id 15 }
        view CancelButton { frame 248 216 324 240 id 2 cancel title "Cancel" }
        view OKButton { frame 332 216 408 240 id 1 default title "OK" }
    }
}
