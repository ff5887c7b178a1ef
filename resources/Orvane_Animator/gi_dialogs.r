# The global illumination dialog (layout 425), the HDRI options (426) and the
# GI glossy options of a material (427).  The sliders are made in code inside
# the placeholders numbered 1000 above them; the selection-set popup (27) is
# filled in code; the HDRI tone curve (12) is drawn over picture 5050.
resource 'WINT' 425 {
    view ParentWindow {
        frame 0 0 560 426
        view CheckBox { frame 10 8 250 24 id 2 title "Global illumination" }
        view StaticText { frame 14 50 130 64 text "Samples" }
        view EditText { frame 130 48 200 67 box 130 48 200 67 id 9 focusable numbermode kind 1 }
        view StaticText { frame 14 74 130 88 text "Secondary rays" }
        view Popup { frame 130 72 268 92 id 10 entry "None" entry "Half" entry "Three quarters" entry "All" }
        view StaticText { frame 14 98 130 112 text "Value 1" }
        view EditText { frame 130 96 200 115 box 130 96 200 115 id 17 focusable numbermode kind 3 }
        view StaticText { frame 14 122 130 136 text "Interpolation" }
        view Popup { frame 130 120 268 140 id 15 entry "Off" entry "Low" entry "Medium" entry "High" }
        view StaticText { frame 14 146 60 160 text "Value 2" }
        view EditText { frame 60 144 110 163 box 60 144 110 163 id 12 focusable numbermode kind 3 }
        view StaticText { frame 114 146 140 160 text "3" }
        view EditText { frame 140 144 190 163 box 140 144 190 163 id 14 focusable numbermode kind 3 }
        view StaticText { frame 194 146 220 160 text "4" }
        view EditText { frame 220 144 270 163 box 220 144 270 163 id 13 focusable numbermode kind 3 }
        view CheckBox { frame 14 164 180 180 id 11 title "Switch 1" }
        view ColorButton { frame 190 163 230 180 id 16 prompt "GI colour 1" }
        view Group { frame 6 30 276 182 title "Sampling" }
        view CheckBox { frame 14 206 180 222 id 3 title "Switch 2" }
        view StaticText { frame 14 230 130 244 text "Value 5" }
        view EditText { frame 130 228 200 247 box 130 228 200 247 id 6 focusable numbermode kind 3 }
        view StaticText { frame 14 254 130 268 text "Source" }
        view Popup { frame 130 252 230 272 id 5 entry "Environment" entry "Colour" entry "One image" }
        view ColorButton { frame 236 253 270 270 id 4 prompt "GI colour 2" }
        view CheckBox { frame 14 278 100 294 id 7 title "Switch 3" }
        view StaticText { frame 110 280 160 294 text "Value 6" }
        view EditText { frame 160 276 230 295 box 160 276 230 295 id 8 focusable numbermode kind 3 }
        view Group { frame 6 188 276 300 title "Secondary" }
        view CheckBox { frame 14 324 130 340 id 21 title "Count" }
        view StaticText { frame 140 326 200 340 text "Value" }
        view EditText { frame 200 322 268 341 box 200 322 268 341 id 28 focusable numbermode kind 3 }
        view StaticText { frame 14 350 130 364 text "Value 7" }
        view EditText { frame 130 348 200 367 box 130 348 200 367 id 18 focusable numbermode kind 3 }
        view StaticText { frame 14 374 130 388 text "Value 8" }
        view EditText { frame 130 372 200 391 box 130 372 200 391 id 19 focusable numbermode kind 3 }
        view StaticText { frame 14 396 130 410 text "Value 9" }
        view EditText { frame 130 394 200 413 box 130 394 200 413 id 20 focusable numbermode kind 3 }
        view Group { frame 6 306 276 418 title "Cache" }
        view CheckBox { frame 292 48 420 64 id 25 title "Refine" }
        view StaticText { frame 424 50 480 64 text "Count" }
        view EditText { frame 480 46 546 65 box 480 46 546 65 id 26 focusable numbermode kind 1 }
        view StaticText { frame 292 78 350 92 text "Refine 1" }
        view EditText { frame 350 74 410 93 box 350 74 410 93 id 22 focusable numbermode kind 3 }
        view FWUserControl { frame 416 74 546 94 id 1038 }
        view StaticText { frame 292 110 350 124 text "Refine 2" }
        view EditText { frame 350 106 410 125 box 350 106 410 125 id 24 focusable numbermode kind 3 }
        view FWUserControl { frame 416 106 546 126 id 1040 }
        view StaticText { frame 292 142 350 156 text "Refine 3" }
        view EditText { frame 350 138 410 157 box 350 138 410 157 id 23 focusable numbermode kind 3 }
        view FWUserControl { frame 416 138 546 158 id 1039 }
        view Group { frame 284 30 554 182 title "Refinement" }
        view ListBox { frame 292 206 546 356 id 1029 focusable }
        view PushButton { frame 292 362 372 382 id 43 title "Add..." }
        view PushButton { frame 378 362 458 382 id 41 title "Replace..." }
        view PushButton { frame 464 362 544 382 id 42 title "Delete" }
        view StaticText { frame 292 392 360 406 text "Objects" }
        view Popup { frame 360 388 546 408 id 27 }
        view Group { frame 284 188 554 418 title "Environment images" }
    }
}

resource 'WINT' 426 {
    view ParentWindow {
        frame 0 0 420 420
        view StaticText { frame 14 14 120 28 text "Low level" }
        view EditText { frame 120 12 190 31 box 120 12 190 31 id 4 focusable numbermode kind 3 }
        view FWUserControl { frame 196 12 356 32 id 1007 }
        view ColorButton { frame 364 12 404 30 id 8 prompt "Low colour" }
        view StaticText { frame 14 40 120 54 text "High level" }
        view EditText { frame 120 38 190 57 box 120 38 190 57 id 10 focusable numbermode kind 3 }
        view FWUserControl { frame 196 38 356 58 id 1005 }
        view ColorButton { frame 364 38 404 56 id 6 prompt "High colour" }
        view CheckBox { frame 14 66 200 82 id 9 title "Global illumination option" }
        view CheckBox { frame 210 66 404 82 id 15 title "Tone curve" }
        view PictureBox { frame 14 90 404 256 id 1012 picture 5050 }
        view FWUserControl { frame 14 90 404 270 id 12 }
        view StaticText { frame 14 296 120 310 text "Scale" }
        view EditText { frame 120 294 190 313 box 120 294 190 313 id 16 focusable numbermode kind 3 }
        view StaticText { frame 200 296 404 310 id 19 text "Y(1) = " }
        view StaticText { frame 14 322 120 336 text "Exponent" }
        view EditText { frame 120 320 190 339 box 120 320 190 339 id 13 focusable numbermode kind 3 }
        view FWUserControl { frame 196 320 404 340 id 1014 }
        view StaticText { frame 14 348 120 362 text "Width" }
        view EditText { frame 120 346 190 365 box 120 346 190 365 id 18 focusable numbermode kind 3 }
        view FWUserControl { frame 196 346 404 366 id 1017 }
        view CancelButton { frame 230 386 310 410 id 2 cancel title "Cancel" }
        view OKButton { frame 320 386 404 410 id 1 default title "OK" }
    }
}

resource 'WINT' 427 {
    view ParentWindow {
        frame 0 0 380 230
        view StaticText { frame 14 14 120 28 text "Mode" }
        view Popup { frame 120 12 366 32 id 12 entry "Off" entry "Reflections" entry "Reflections and refractions" }
        view StaticText { frame 14 44 120 58 text "Strength" }
        view EditText { frame 120 42 190 61 box 120 42 190 61 id 4 focusable numbermode kind 3 }
        view FWUserControl { frame 196 42 366 62 id 1006 }
        view StaticText { frame 14 72 120 86 text "Angle" }
        view EditText { frame 120 70 190 89 box 120 70 190 89 id 7 focusable numbermode kind 3 }
        view FWUserControl { frame 196 70 366 90 id 1005 }
        view StaticText { frame 14 100 120 114 text "Blur" }
        view EditText { frame 120 98 190 117 box 120 98 190 117 id 8 focusable numbermode kind 3 }
        view FWUserControl { frame 196 98 366 118 id 1009 }
        view StaticText { frame 14 128 120 142 text "Falloff" }
        view EditText { frame 120 126 190 145 box 120 126 190 145 id 10 focusable numbermode kind 3 }
        view FWUserControl { frame 196 126 366 146 id 1011 }
        view StaticText { frame 14 156 366 184 id 15 text "" }
        view CancelButton { frame 190 194 270 218 id 2 cancel title "Cancel" }
        view OKButton { frame 280 194 366 218 id 1 default title "OK" }
    }
}
