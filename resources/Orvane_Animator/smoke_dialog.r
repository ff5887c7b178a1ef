# The smoke dialog (layout 407): the smoke's transform, its switch and
# texture form, the texture's eleven parameters, the texture space's offsets
# and scales, and the preview (item 8) with its zoom buttons.
resource 'WINT' 407 {
    view ParentWindow {
        frame 0 0 540 404
        view CheckBox { frame 20 12 160 28 id 3 title "Smoke on" }
        view CheckBox { frame 170 12 320 28 id 37 title "Marble form" }
        view Popup { frame 20 38 270 58 id 16 label "Position:" labelwidth 90 selected 0 entry "One channel" entry "Three channels" }
        view EditText { frame 20 66 170 85 id 13 focusable box 40 66 170 85 label "X:" numbermode kind 3 }
        view EditText { frame 178 66 328 85 id 14 focusable box 198 66 328 85 label "Y:" numbermode kind 3 }
        view EditText { frame 336 66 486 85 id 15 focusable box 356 66 486 85 label "Z:" numbermode kind 3 }
        view EditText { frame 20 90 190 109 id 22 focusable box 80 90 190 109 label "Rot X:" numbermode kind 3 }
        view EditText { frame 198 90 348 109 id 23 focusable box 218 90 348 109 label "Y:" numbermode kind 3 }
        view EditText { frame 356 90 506 109 id 24 focusable box 376 90 506 109 label "Z:" numbermode kind 3 }
        view EditText { frame 20 114 190 133 id 18 focusable box 80 114 190 133 label "Scale X:" numbermode kind 3 }
        view EditText { frame 198 114 348 133 id 19 focusable box 218 114 348 133 label "Y:" numbermode kind 3 }
        view EditText { frame 356 114 506 133 id 20 focusable box 376 114 506 133 label "Z:" numbermode kind 3 }
        view EditText { frame 20 146 190 165 id 28 focusable box 110 146 190 165 label "Density:" numbermode kind 3 }
        view EditText { frame 20 170 190 189 id 29 focusable box 110 170 190 189 label "Gain:" numbermode kind 3 }
        view EditText { frame 20 194 190 213 id 27 focusable box 110 194 190 213 label "Contrast:" numbermode kind 3 }
        view EditText { frame 20 218 190 237 id 26 focusable box 110 218 190 237 label "Floor:" numbermode kind 3 }
        view EditText { frame 20 242 190 261 id 34 focusable box 110 242 190 261 label "Amplitude:" numbermode kind 3 }
        view EditText { frame 20 266 190 285 id 35 focusable box 110 266 190 285 label "Frequency:" numbermode kind 3 }
        view EditText { frame 20 290 190 309 id 36 focusable box 110 290 190 309 label "Turbulence:" numbermode kind 3 }
        view EditText { frame 200 146 360 165 id 30 focusable box 290 146 360 165 label "Samples:" numbermode kind 1 }
        view EditText { frame 200 170 360 189 id 31 focusable box 290 170 360 189 label "Max steps:" numbermode kind 1 }
        view EditText { frame 200 194 360 213 id 32 focusable box 290 194 360 213 label "Octaves:" numbermode kind 1 }
        view EditText { frame 200 218 360 237 id 33 focusable box 290 218 360 237 label "Fine:" numbermode kind 1 }
        view EditText { frame 20 344 170 363 id 5 focusable box 80 344 170 363 label "Offset X:" numbermode kind 3 }
        view EditText { frame 178 344 328 363 id 6 focusable box 198 344 328 363 label "Y:" numbermode kind 3 }
        view EditText { frame 336 344 486 363 id 7 focusable box 356 344 486 363 label "Z:" numbermode kind 3 }
        view EditText { frame 20 370 190 389 id 11 focusable box 110 370 190 389 label "Size XY:" numbermode kind 3 }
        view EditText { frame 200 370 360 389 id 38 focusable box 290 370 360 389 label "Size Z:" numbermode kind 3 }
        view FWView { frame 370 146 532 308 id 8 }
        view PushButton { frame 370 314 446 334 id 1002 title "Zoom out" }
        view PushButton { frame 456 314 532 334 id 1003 title "Zoom in" }
    }
}
