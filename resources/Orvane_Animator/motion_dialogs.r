# The motion export and import questions.  Pop-ups of rotation orders list
# the twelve Euler orders in their numbering (entry n - 1 is order n); the
# cameras' pop-up of the suite's own format puts aim point and roll first.

# The BVA export.
resource 'WINT' 601 {
    view ParentWindow {
        frame 0 0 340 190
        view RadioButtonSet { frame 12 12 328 32 id 4 button "Whole hierarchies" button "Each element" labelwidth 150 }
        view EditText { frame 12 44 182 63 id 7 focusable box 122 44 182 63 label "First frame:" }
        view EditText { frame 12 70 182 89 id 8 focusable box 122 70 182 89 label "Last frame:" }
        view CheckBox { frame 12 98 272 114 id 12 title "Line feeds only" }
        view EditText { frame 12 122 182 141 id 15 focusable box 122 122 182 141 label "Decimals:" }
        view CancelButton { frame 168 156 244 180 id 2 cancel title "Cancel" }
        view OKButton { frame 252 156 328 180 id 1 default title "OK" }
    }
}

# The BVH export: item 17 writes each element in its own order.
resource 'WINT' 602 {
    view ParentWindow {
        frame 0 0 340 240
        view RadioButtonSet { frame 12 12 328 32 id 4 button "Whole hierarchies" button "Each element" labelwidth 150 }
        view EditText { frame 12 44 182 63 id 7 focusable box 122 44 182 63 label "First frame:" }
        view EditText { frame 12 70 182 89 id 8 focusable box 122 70 182 89 label "Last frame:" }
        view CheckBox { frame 12 98 272 114 id 12 title "Line feeds only" }
        view EditText { frame 12 122 182 141 id 15 focusable box 122 122 182 141 label "Decimals:" }
        view CheckBox { frame 12 150 328 166 id 17 title "Each element in its own rotation order" }
        view StaticText { frame 12 176 130 192 text "Camera rotation:" }
        view Popup { frame 130 174 250 194 id 19 entry "X Y Z" entry "X Z Y" entry "Y X Z" entry "Y Z X" entry "Z X Y" entry "Z Y X" entry "X Y X" entry "X Z X" entry "Y X Y" entry "Y Z Y" entry "Z X Z" entry "Z Y Z" }
        view CancelButton { frame 168 206 244 230 id 2 cancel title "Cancel" }
        view OKButton { frame 252 206 328 230 id 1 default title "OK" }
    }
}

# The export in the suite's own motion format: radio 17 picks each
# element's own order or the order of pop-up 18.
resource 'WINT' 603 {
    view ParentWindow {
        frame 0 0 340 300
        view RadioButtonSet { frame 12 12 328 32 id 4 button "Whole hierarchies" button "Each element" labelwidth 150 }
        view EditText { frame 12 44 182 63 id 7 focusable box 122 44 182 63 label "First frame:" }
        view EditText { frame 12 70 182 89 id 8 focusable box 122 70 182 89 label "Last frame:" }
        view CheckBox { frame 12 98 272 114 id 12 title "Line feeds only" }
        view EditText { frame 12 122 182 141 id 15 focusable box 122 122 182 141 label "Decimals:" }
        view RadioButtonSet { frame 12 150 242 170 id 17 button "Own order" button "This order:" labelwidth 110 }
        view Popup { frame 246 150 328 170 id 18 entry "X Y Z" entry "X Z Y" entry "Y X Z" entry "Y Z X" entry "Z X Y" entry "Z Y X" entry "X Y X" entry "X Z X" entry "Y X Y" entry "Y Z Y" entry "Z X Z" entry "Z Y Z" }
        view StaticText { frame 12 180 130 196 text "Camera rotation:" }
        view Popup { frame 130 178 290 198 id 19 entry "Aim point and roll" entry "X Y Z" entry "X Z Y" entry "Y X Z" entry "Y Z X" entry "Z X Y" entry "Z Y X" entry "X Y X" entry "X Z X" entry "Y X Y" entry "Y Z Y" entry "Z X Z" entry "Z Y Z" }
        view CheckBox { frame 12 206 328 222 id 21 title "Field of view channel for cameras" }
        view CheckBox { frame 12 228 328 244 id 22 title "Scale channels" }
        view CancelButton { frame 168 266 244 290 id 2 cancel title "Cancel" }
        view OKButton { frame 252 266 328 290 id 1 default title "OK" }
    }
}

# The Maya ASCII camera export; the element choice (item 6) is shown
# dimmed.
resource 'WINT' 604 {
    view ParentWindow {
        frame 0 0 340 290
        view RadioButtonSet { frame 12 12 328 32 id 6 button "Whole hierarchies" button "Each element" labelwidth 150 }
        view EditText { frame 12 44 182 63 id 10 focusable box 122 44 182 63 label "First frame:" }
        view EditText { frame 12 70 182 89 id 11 focusable box 122 70 182 89 label "Last frame:" }
        view EditText { frame 12 96 182 115 id 12 focusable box 122 96 182 115 label "Start frame:" }
        view CheckBox { frame 12 124 272 140 id 14 title "Line feeds only" }
        view EditText { frame 12 148 182 167 id 16 focusable box 122 148 182 167 label "Decimals:" }
        view EditText { frame 12 174 182 193 id 18 focusable box 122 174 182 193 label "Maya version:" }
        view EditText { frame 12 200 182 219 id 20 focusable box 122 200 182 219 label "Position scale:" }
        view CancelButton { frame 168 256 244 280 id 2 cancel title "Cancel" }
        view OKButton { frame 252 256 328 280 id 1 default title "OK" }
    }
}

# The motion import options: the title (item 4) names the format, the nine
# fields hold the expressions of X, Y, Z position, the three rotations and
# X, Y, Z scale (a number, or steps after "@"); 21 and 22 show the file's
# frame time and frame count.
resource 'WINT' 600 {
    view ParentWindow {
        frame 0 0 460 330
        view StaticText { frame 12 10 448 26 id 4 text "" }
        view StaticText { frame 12 32 448 48 text "Steps applied to each value read, after an @: @*2, @+10, @/2;@+1" }
        view EditText { frame 12 56 156 75 id 6 focusable box 82 56 156 75 label "X position:" numbermode kind 3 expression }
        view EditText { frame 12 82 156 101 id 7 focusable box 82 82 156 101 label "Y position:" numbermode kind 3 expression }
        view EditText { frame 12 108 156 127 id 8 focusable box 82 108 156 127 label "Z position:" numbermode kind 3 expression }
        view EditText { frame 160 56 304 75 id 10 focusable box 230 56 304 75 label "Rotation 1:" numbermode kind 3 expression }
        view EditText { frame 160 82 304 101 id 11 focusable box 230 82 304 101 label "Rotation 2:" numbermode kind 3 expression }
        view EditText { frame 160 108 304 127 id 12 focusable box 230 108 304 127 label "Rotation 3:" numbermode kind 3 expression }
        view EditText { frame 308 56 452 75 id 14 focusable box 378 56 452 75 label "X scale:" numbermode kind 3 expression }
        view EditText { frame 308 82 452 101 id 15 focusable box 378 82 452 101 label "Y scale:" numbermode kind 3 expression }
        view EditText { frame 308 108 452 127 id 16 focusable box 378 108 452 127 label "Z scale:" numbermode kind 3 expression }
        view EditText { frame 12 140 172 159 id 20 focusable box 112 140 172 159 label "Start frame:" }
        view StaticText { frame 200 140 300 156 text "Frame time:" }
        view StaticText { frame 300 140 448 156 id 21 text "" }
        view StaticText { frame 200 162 300 178 text "Frames:" }
        view StaticText { frame 300 162 448 178 id 22 text "" }
        view CheckBox { frame 12 190 448 206 id 24 title "Rotation orders differ: apply them" }
        view RadioButtonSet { frame 12 212 448 232 id 25 button "Take the file's orders" button "Convert the rotations" labelwidth 200 }
        view CheckBox { frame 12 244 448 260 id 27 title "Mirror the new root in X" }
        view CancelButton { frame 288 296 364 320 id 2 cancel title "Cancel" }
        view OKButton { frame 372 296 448 320 id 1 default title "OK" }
    }
}

# The file's tracks that found no element of the same name.
resource 'WINT' 698 {
    view ParentWindow {
        frame 0 0 320 260
        view StaticText { frame 12 10 308 42 text "No element has the name of these tracks; elements will be made for them:" }
        view ListBox { frame 12 48 308 212 id 5 }
        view CancelButton { frame 148 226 224 250 id 2 cancel title "Cancel" }
        view OKButton { frame 232 226 308 250 id 1 default title "OK" }
    }
}

# The elements made for unmatched tracks: joints with one child become
# plain bones (0) or coloured bones (1).
resource 'WINT' 699 {
    view ParentWindow {
        frame 0 0 340 110
        view StaticText { frame 12 10 328 26 text "Make joints of one child:" }
        view RadioButtonSet { frame 12 34 328 54 id 7 button "Plain bones" button "Coloured bones" labelwidth 150 }
        view CancelButton { frame 168 76 244 100 id 2 cancel title "Cancel" }
        view OKButton { frame 252 76 328 100 id 1 default title "OK" }
    }
}

resource 'STR#' 25301 {
    "Motion import"          # 1 the import options' title of another kind
    "BVH motion import"      # 2
    "BVA motion import"      # 3
    "TWA motion import"      # 4 also kind 1000
    "Motion import (off)"    # 5 the disabled kind
}
