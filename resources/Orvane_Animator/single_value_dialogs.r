# The questions that ask for one value.  Item 3 of the number questions
# shows the caller's prompt; the fields' ids are fixed by the code.

# A name.
resource 'WINT' 325 {
    view ParentWindow {
        frame 0 0 320 100
        view StaticText { frame 12 12 308 28 text "Name:" }
        view EditText { frame 12 34 308 53 id 4 focusable box 12 34 308 53 }
        view CancelButton { frame 148 66 224 90 id 2 cancel title "Cancel" }
        view OKButton { frame 232 66 308 90 id 1 default title "OK" }
    }
}

# One integer within limits.
resource 'WINT' 370 {
    view ParentWindow {
        frame 0 0 320 100
        view StaticText { frame 12 12 308 28 id 3 text "" }
        view EditText { frame 12 34 160 53 id 5 focusable box 12 34 160 53 }
        view CancelButton { frame 148 66 224 90 id 2 cancel title "Cancel" }
        view OKButton { frame 232 66 308 90 id 1 default title "OK" }
    }
}

# One number, or a reference text in its place.
resource 'WINT' 367 {
    view ParentWindow {
        frame 0 0 320 100
        view StaticText { frame 12 12 308 28 id 3 text "" }
        view EditText { frame 12 34 200 53 id 5 focusable box 12 34 200 53 }
        view CancelButton { frame 148 66 224 90 id 2 cancel title "Cancel" }
        view OKButton { frame 232 66 308 90 id 1 default title "OK" }
    }
}

# The limits of a slider.
resource 'WINT' 318 {
    view ParentWindow {
        frame 0 0 260 120
        view StaticText { frame 12 12 248 28 text "Slider range" }
        view EditText { frame 12 36 120 55 id 5 focusable box 80 36 170 55 label "Minimum:" }
        view EditText { frame 12 60 120 79 id 6 focusable box 80 60 170 79 label "Maximum:" }
        view CancelButton { frame 92 86 168 110 id 2 cancel title "Cancel" }
        view OKButton { frame 176 86 248 110 id 1 default title "OK" }
    }
}
