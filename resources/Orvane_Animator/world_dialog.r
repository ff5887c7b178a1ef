# The world dialog (layout 409): the background colour and the fog with its
# distances, amounts and curve preview (19), the scene's factor 2500, the
# world's three texture slots (frames 23, 29, 35 around the lists placed in
# 24, 30, 36) and the glow layers (list placed in 44, its members in 48).
resource 'WINT' 409 {
    view ParentWindow {
        frame 0 0 600 550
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
        view FWView { frame 420 44 580 116 id 19 }
        view StaticText { frame 20 214 200 228 text "Texture maps" }
        view FWView { frame 20 230 200 334 id 23
            view FWView { frame 24 234 196 304 id 24 }
            view PushButton { frame 24 308 78 328 id 21 title "New" }
            view PushButton { frame 82 308 138 328 id 22 title "Delete" }
            view PushButton { frame 142 308 196 328 id 25 title "Replace" }
        }
        view StaticText { frame 210 214 390 228 text "Reflection environment" }
        view FWView { frame 210 230 390 334 id 29
            view FWView { frame 214 234 386 304 id 30 }
            view PushButton { frame 214 308 268 328 id 31 title "New" }
            view PushButton { frame 272 308 328 328 id 32 title "Delete" }
            view PushButton { frame 332 308 386 328 id 33 title "Replace" }
        }
        view StaticText { frame 400 214 580 228 text "Refraction environment" }
        view FWView { frame 400 230 580 334 id 35
            view FWView { frame 404 234 576 304 id 36 }
            view PushButton { frame 404 308 458 328 id 37 title "New" }
            view PushButton { frame 462 308 518 328 id 38 title "Delete" }
            view PushButton { frame 522 308 576 328 id 39 title "Replace" }
        }
        view StaticText { frame 20 342 290 356 text "Glow layers" }
        view FWView { frame 20 358 290 480 id 44 }
        view PushButton { frame 20 488 90 508 id 42 title "New" }
        view PushButton { frame 98 488 168 508 id 43 title "Delete" }
        view StaticText { frame 310 342 580 356 text "Glowing elements" }
        view FWView { frame 310 358 580 480 id 48 }
        view PushButton { frame 310 488 380 508 id 47 title "Add..." }
        view PushButton { frame 388 488 458 508 id 46 title "Remove" }
        view EditText { frame 20 516 200 535 id 49 focusable box 100 516 200 535 label "Radius:" numbermode kind 3 }
        view EditText { frame 210 516 400 535 id 50 focusable box 290 516 400 535 label "Intensity:" numbermode kind 3 }
    }
}
