# The element commands' option questions.

# Find an element by name; field 9 holds the wildcard character.
resource 'WINT' 201 {
    view ParentWindow {
        frame 0 0 320 150
        view EditText { frame 12 12 308 31 id 5 focusable box 60 12 308 31 label "Find:" }
        view CheckBox { frame 12 40 200 56 id 6 title "Whole name" }
        view CheckBox { frame 12 60 200 76 id 7 title "Match case" }
        view CheckBox { frame 12 80 100 96 id 8 title "Wildcard:" }
        view EditText { frame 104 79 134 98 id 9 focusable box 104 79 134 98 }
        view CancelButton { frame 148 116 224 140 id 2 cancel title "Cancel" }
        view OKButton { frame 232 116 308 140 id 1 default title "Find" }
    }
}

# The names of labels 1 to 19, each beside its colour.
resource 'WINT' 328 {
    view ParentWindow {
        frame 0 0 504 290
        view FWUserControl { frame 12 14 28 30 id 15 }
        view EditText { frame 34 12 242 31 id 6 focusable box 34 12 242 31 }
        view FWUserControl { frame 12 38 28 54 id 16 }
        view EditText { frame 34 36 242 55 id 7 focusable box 34 36 242 55 }
        view FWUserControl { frame 12 62 28 78 id 17 }
        view EditText { frame 34 60 242 79 id 8 focusable box 34 60 242 79 }
        view FWUserControl { frame 12 86 28 102 id 18 }
        view EditText { frame 34 84 242 103 id 9 focusable box 34 84 242 103 }
        view FWUserControl { frame 12 110 28 126 id 19 }
        view EditText { frame 34 108 242 127 id 10 focusable box 34 108 242 127 }
        view FWUserControl { frame 12 134 28 150 id 20 }
        view EditText { frame 34 132 242 151 id 11 focusable box 34 132 242 151 }
        view FWUserControl { frame 12 158 28 174 id 21 }
        view EditText { frame 34 156 242 175 id 12 focusable box 34 156 242 175 }
        view FWUserControl { frame 12 182 28 198 id 22 }
        view EditText { frame 34 180 242 199 id 13 focusable box 34 180 242 199 }
        view FWUserControl { frame 12 206 28 222 id 33 }
        view EditText { frame 34 204 242 223 id 14 focusable box 34 204 242 223 }
        view FWUserControl { frame 12 230 28 246 id 34 }
        view EditText { frame 34 228 242 247 id 23 focusable box 34 228 242 247 }
        view FWUserControl { frame 262 14 278 30 id 35 }
        view EditText { frame 284 12 492 31 id 24 focusable box 284 12 492 31 }
        view FWUserControl { frame 262 38 278 54 id 36 }
        view EditText { frame 284 36 492 55 id 25 focusable box 284 36 492 55 }
        view FWUserControl { frame 262 62 278 78 id 37 }
        view EditText { frame 284 60 492 79 id 26 focusable box 284 60 492 79 }
        view FWUserControl { frame 262 86 278 102 id 38 }
        view EditText { frame 284 84 492 103 id 27 focusable box 284 84 492 103 }
        view FWUserControl { frame 262 110 278 126 id 39 }
        view EditText { frame 284 108 492 127 id 28 focusable box 284 108 492 127 }
        view FWUserControl { frame 262 134 278 150 id 40 }
        view EditText { frame 284 132 492 151 id 29 focusable box 284 132 492 151 }
        view FWUserControl { frame 262 158 278 174 id 41 }
        view EditText { frame 284 156 492 175 id 30 focusable box 284 156 492 175 }
        view FWUserControl { frame 262 182 278 198 id 42 }
        view EditText { frame 284 180 492 199 id 31 focusable box 284 180 492 199 }
        view FWUserControl { frame 262 206 278 222 id 43 }
        view EditText { frame 284 204 492 223 id 32 focusable box 284 204 492 223 }
        view CancelButton { frame 336 256 412 280 id 2 cancel title "Cancel" }
        view OKButton { frame 420 256 496 280 id 1 default title "OK" }
    }
}

# What an export to object files writes.
resource 'WINT' 303 {
    view ParentWindow {
        frame 0 0 320 130
        view RadioButtonSet { frame 12 12 308 32 id 6 button "Whole hierarchies" button "Each element" labelwidth 140 }
        view CheckBox { frame 12 44 300 60 id 10 title "In world space" }
        view CheckBox { frame 12 64 300 80 id 11 title "With the deformations applied" }
        view CancelButton { frame 148 96 224 120 id 2 cancel title "Cancel" }
        view OKButton { frame 232 96 308 120 id 1 default title "Save" }
    }
}

# The same with the choice to load the written file back.
resource 'WINT' 386 {
    view ParentWindow {
        frame 0 0 320 150
        view RadioButtonSet { frame 12 12 308 32 id 6 button "Whole hierarchies" button "Each element" labelwidth 140 }
        view CheckBox { frame 12 44 300 60 id 10 title "In world space" }
        view CheckBox { frame 12 64 300 80 id 11 title "With the deformations applied" }
        view CheckBox { frame 12 84 300 100 id 15 title "Load the file into the scene" }
        view CancelButton { frame 148 116 224 140 id 2 cancel title "Cancel" }
        view OKButton { frame 232 116 308 140 id 1 default title "Save" }
    }
}

# A link's own movement: the six freedoms.
resource 'WINT' 306 {
    view ParentWindow {
        frame 0 0 280 150
        view CheckBox { frame 12 12 130 28 id 4 title "Move X" }
        view CheckBox { frame 12 34 130 50 id 5 title "Move Y" }
        view CheckBox { frame 12 56 130 72 id 6 title "Move Z" }
        view CheckBox { frame 140 12 268 28 id 7 title "Turn X" }
        view CheckBox { frame 140 34 268 50 id 8 title "Turn Y" }
        view CheckBox { frame 140 56 268 72 id 9 title "Turn Z" }
        view CancelButton { frame 108 116 184 140 id 2 cancel title "Cancel" }
        view OKButton { frame 192 116 268 140 id 1 default title "OK" }
    }
}
