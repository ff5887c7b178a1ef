# The model import dialogs: the import options (layout 432), the import
# report (433) and the import presets (434).  Views 19, 6, 8 and 18 only
# mark where the lists go: the check list (1019), the report's entry and
# problem lists (1006, 1008) and the preset list (8) are made in code in
# their frames.  The popup entries are the option values in order.
resource 'WINT' 432 {
    view ParentWindow {
        frame 0 0 520 336
        view StaticText { frame 14 26 100 40 text "Scale" }
        view EditText { frame 100 24 180 43 box 100 24 180 43 id 6 focusable numbermode kind 3 }
        view StaticText { frame 14 52 100 66 text "Flip" }
        view Popup { frame 100 50 248 70 id 7 entry "None" entry "Flip X" entry "Flip Y" entry "Flip Z" }
        view StaticText { frame 14 80 100 94 text "Exchange" }
        view Popup { frame 100 78 248 98 id 8 entry "None" entry "Swap X and Y" entry "Swap Y and Z" entry "Swap X and Z" }
        view Group { frame 6 6 256 118 title "Placement" }
        view StaticText { frame 14 144 100 158 text "Compute" }
        view Popup { frame 100 142 248 162 id 12 entry "When missing" entry "Always" }
        view StaticText { frame 14 170 100 184 text "Smoothing" }
        view EditText { frame 100 168 180 187 box 100 168 180 187 id 11 focusable numbermode kind 3 }
        view CheckBox { frame 14 196 248 212 id 10 title "Invert normals" }
        view Group { frame 6 124 256 222 title "Normals" }
        view StaticText { frame 14 248 100 262 text "Separate" }
        view Popup { frame 100 246 248 266 id 14 entry "None" entry "By material" entry "By piece" entry "By material and piece" }
        view StaticText { frame 14 274 100 288 text "Hierarchy" }
        view Popup { frame 100 272 248 292 id 15 entry "As read" entry "From names" entry "Merge into one" }
        view Group { frame 6 228 256 300 title "Groups" }
        view FWView { frame 270 24 506 192 id 19 }
        view Group { frame 262 6 514 200 id 18 title "Clean-up" }
        view CheckBox { frame 270 208 506 224 id 17 title "Show the import report" }
        view StaticText { frame 270 236 340 250 text "Write to" }
        view Popup { frame 340 234 506 254 id 21 entry "Beside the model" entry "A folder..." entry "A file..." }
        view PushButton { frame 270 264 370 288 id 20 title "Presets..." }
        view CancelButton { frame 338 304 418 328 id 2 cancel title "Cancel" }
        view OKButton { frame 426 304 506 328 id 1 default title "OK" }
    }
}

resource 'WINT' 433 {
    view ParentWindow {
        frame 0 0 520 330
        view StaticText { frame 10 8 510 22 id 4 text "The import found these problems." }
        view RadioButtonSet { frame 10 30 250 44 id 9 button "By group" labelwidth 0 }
        view RadioButtonSet { frame 266 30 506 44 id 10 button "By problem" labelwidth 0 }
        view FWView { frame 14 68 248 260 id 6 }
        view Group { frame 6 50 256 268 id 5 title "Groups" }
        view FWView { frame 270 68 506 260 id 8 }
        view Group { frame 262 50 514 268 id 7 title "Problems" }
        view StaticText { frame 10 274 510 288 id 11 text "" }
        view CancelButton { frame 338 296 418 320 id 2 cancel title "Cancel" }
        view OKButton { frame 426 296 506 320 id 1 default title "OK" }
    }
}

resource 'WINT' 434 {
    view ParentWindow {
        frame 0 0 360 300
        view FWView { frame 10 10 250 250 id 18 }
        view PushButton { frame 260 10 350 34 id 5 title "New..." }
        view PushButton { frame 260 40 350 64 id 9 title "Rename..." }
        view PushButton { frame 260 70 350 94 id 6 title "Delete" }
        view StaticText { frame 10 256 350 270 id 7 text "Default Preset: None" }
        view CancelButton { frame 178 272 258 296 id 4 cancel title "Close" }
        view OKButton { frame 266 272 346 296 id 3 default title "Load" }
    }
}

# The vector-art importer's options (435): the flatness slider (7) and its
# number field (8) are kept in step by the dialog.
resource 'WINT' 435 {
    view ParentWindow {
        frame 0 0 300 196
        view StaticText { frame 12 14 100 28 text "Scale" }
        view EditText { frame 110 12 190 31 box 110 12 190 31 id 6 focusable numbermode kind 3 }
        view StaticText { frame 12 44 200 58 text "Curve flatness" }
        view ColorSlider { frame 12 62 190 80 id 7 range 0 1 0 steps 100 }
        view EditText { frame 200 61 280 80 box 200 61 280 80 id 8 focusable numbermode kind 3 }
        view CheckBox { frame 12 92 288 108 id 11 title "Merge into one group" }
        view StaticText { frame 12 124 80 138 text "Write to" }
        view Popup { frame 80 122 288 142 id 12 entry "Beside the model" entry "A folder..." entry "A file..." }
        view CancelButton { frame 120 160 200 184 id 2 cancel title "Cancel" }
        view OKButton { frame 208 160 288 184 id 1 default title "OK" }
    }
}

# What the vector-art importer leaves out of a file (807): the kinds go into
# a list (3) made in code in the frame of view 5; Continue goes on without
# them.
resource 'WINT' 807 {
    view ParentWindow {
        frame 0 0 340 230
        view StaticText { frame 12 12 328 44 id 4 text "This file holds art that cannot be imported. Import the rest?" }
        view FWView { frame 12 52 328 180 id 5 }
        view CancelButton { frame 160 194 240 218 id 2 cancel title "Cancel" }
        view OKButton { frame 248 194 328 218 id 1 default title "Continue" }
    }
}
