# The world dialog (layout 409): the background colour and the fog with its
# distances and amounts, and the scene's factor 2500.
resource 'WINT' 409 {
    view ParentWindow {
        frame 0 0 420 260
        view CheckBox { frame 20 12 200 28 id 6 title "Background colour" }
        view ColorButton { frame 210 10 240 30 id 7 prompt "Background colour" }
        view CheckBox { frame 20 44 200 60 id 10 title "Fog" }
        view ColorButton { frame 210 42 240 62 id 11 prompt "Fog colour" }
        view Popup { frame 20 70 260 90 id 12 label "Curve:" labelwidth 90 selected 0 entry "Linear" entry "Exponential" entry "Power" entry "Circular" }
        view Popup { frame 20 96 320 116 id 13 label "Colour from:" labelwidth 90 selected 0 entry "Fog colour" entry "Fog colour, plain" entry "Rendering camera" }
        view EditText { frame 20 124 200 143 id 14 focusable box 100 124 200 143 label "Start:" numbermode kind 3 }
        view EditText { frame 210 124 400 143 id 15 focusable box 290 124 400 143 label "End:" numbermode kind 3 }
        view EditText { frame 20 150 200 169 id 16 focusable box 100 150 200 169 label "Amount at start:" numbermode kind 3 }
        view EditText { frame 210 150 400 169 id 17 focusable box 290 150 400 169 label "At end:" numbermode kind 3 }
        view EditText { frame 20 190 200 209 id 27 focusable box 100 190 200 209 label "Factor:" numbermode kind 3 }
    }
}
