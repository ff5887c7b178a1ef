# The effector dialog (layout 406).  Group 29 holds one page per subtype
# (region, cross, joint, bone); the bone page's groups 61, 69 and 74 show
# for bones only.  The selection-set list 1067 and the weight-map list
# 1073 stand where the placeholders 67 and 73 would.
resource 'WINT' 406 {
    view ParentWindow {
        frame 0 0 560 560
        view Popup { frame 20 12 270 32 id 3 label "Type:" labelwidth 90 selected 0 entry "Region" entry "Cross" entry "Joint" entry "Bone" }
        view CheckBox { frame 278 12 398 28 id 27 title "On" }
        view CheckBox { frame 406 12 546 28 id 4 title "Show region" }
        view Popup { frame 20 40 270 60 id 11 label "Position:" labelwidth 90 selected 0 entry "One channel" entry "Three channels" }
        view EditText { frame 20 64 170 83 id 8 focusable box 40 64 170 83 label "X:" numbermode kind 3 }
        view EditText { frame 178 64 328 83 id 9 focusable box 198 64 328 83 label "Y:" numbermode kind 3 }
        view EditText { frame 336 64 486 83 id 10 focusable box 356 64 486 83 label "Z:" numbermode kind 3 }
        view EditText { frame 20 88 190 107 id 13 focusable box 80 88 190 107 label "Rot X:" numbermode kind 3 }
        view EditText { frame 198 88 348 107 id 14 focusable box 218 88 348 107 label "Y:" numbermode kind 3 }
        view EditText { frame 356 88 506 107 id 15 focusable box 376 88 506 107 label "Z:" numbermode kind 3 }
        view EditText { frame 20 112 190 131 id 17 focusable box 80 112 190 131 label "Scale X:" numbermode kind 3 }
        view EditText { frame 198 112 348 131 id 18 focusable box 218 112 348 131 label "Y:" numbermode kind 3 }
        view EditText { frame 356 112 506 131 id 19 focusable box 376 112 506 131 label "Z:" numbermode kind 3 }
        view CheckBox { frame 20 136 160 152 id 20 title "Lock scale" }
        view Group { frame 20 156 540 206 id 21 title "Second point" style 2
            view Popup { frame 28 162 278 182 id 25 label "Mode:" labelwidth 90 selected 0 entry "One channel" entry "Three channels" }
            view EditText { frame 28 184 178 203 id 22 focusable box 48 184 178 203 label "X:" numbermode kind 3 }
            view EditText { frame 186 184 336 203 id 23 focusable box 206 184 336 203 label "Y:" numbermode kind 3 }
            view EditText { frame 344 184 494 203 id 24 focusable box 364 184 494 203 label "Z:" numbermode kind 3 }
        }
        view PushButton { frame 400 136 540 156 id 79 title "Rebase on parent" }
        view Group { frame 20 212 540 552 id 29 title "" style 2
            view BranchItem region { frame 20 212 540 552
                view EditText { frame 28 220 188 239 id 32 focusable box 88 220 188 239 label "Size X:" numbermode kind 3 }
                view EditText { frame 196 220 346 239 id 33 focusable box 216 220 346 239 label "Y:" numbermode kind 3 }
                view EditText { frame 354 220 504 239 id 34 focusable box 374 220 504 239 label "Z:" numbermode kind 3 }
                view EditText { frame 28 244 188 263 id 36 focusable box 88 244 188 263 label "Corner X:" numbermode kind 3 }
                view EditText { frame 196 244 346 263 id 37 focusable box 216 244 346 263 label "Y:" numbermode kind 3 }
                view EditText { frame 354 244 504 263 id 38 focusable box 374 244 504 263 label "Z:" numbermode kind 3 }
            }
            view BranchItem cross { frame 20 212 540 552 hidden
                view StaticText { frame 28 220 308 236 text "A cross marks a point" }
            }
            view BranchItem joint { frame 20 212 540 552 hidden
                view EditText { frame 28 220 188 239 id 42 focusable box 88 220 188 239 label "Vector X:" numbermode kind 3 }
                view EditText { frame 196 220 346 239 id 43 focusable box 216 220 346 239 label "Y:" numbermode kind 3 }
                view EditText { frame 354 220 504 239 id 44 focusable box 374 220 504 239 label "Z:" numbermode kind 3 }
            }
            view BranchItem bone { frame 20 212 540 552 hidden
                view CheckBox { frame 28 220 168 236 id 46 title "Deforms" }
                view EditText { frame 176 220 336 239 id 47 focusable box 236 220 336 239 label "Length:" numbermode kind 3 }
                view CheckBox { frame 344 220 484 236 id 60 title "Draw as volume" }
                view CheckBox { frame 28 244 168 260 id 49 title "Falloff" }
                view EditText { frame 176 244 336 263 id 50 focusable box 236 244 336 263 label "Inner:" numbermode kind 3 }
                view EditText { frame 344 244 504 263 id 51 focusable box 404 244 504 263 label "Outer:" numbermode kind 3 }
                view Popup { frame 28 268 278 288 id 52 label "Falloff shape:" labelwidth 110 selected 0 entry "Linear" entry "Smooth" entry "Sharp" }
                view CheckBox { frame 286 268 426 284 id 58 title "Deformer option" }
                view EditText { frame 28 292 188 311 id 54 focusable box 88 292 188 311 label "Offset X:" numbermode kind 3 }
                view EditText { frame 196 292 346 311 id 55 focusable box 216 292 346 311 label "Y:" numbermode kind 3 }
                view EditText { frame 354 292 504 311 id 56 focusable box 374 292 504 311 label "Z:" numbermode kind 3 }
                view PushButton { frame 28 316 208 336 id 80 title "Fold rotation" }
                view EditText { frame 216 316 376 335 id 59 focusable box 296 316 376 335 label "Parameter A:" numbermode kind 3 }
                view EditText { frame 384 316 534 335 id 81 focusable box 454 316 534 335 label "Parameter B:" numbermode kind 3 }
                view Group { frame 28 340 280 520 id 61 title "Selection sets" style 2
                    view RadioButtonSet { frame 32 346 276 366 id 66 button "All but" button "Only" button "Sets" button "Set 3" button "Set 4" button "All" labelwidth 0 }
                    view ListBox { frame 32 370 276 490 id 1067 focusable }
                    view PushButton { frame 32 494 112 514 id 64 title "Add..." }
                    view PushButton { frame 120 494 200 514 id 65 title "Remove" }
                }
                view Group { frame 288 340 534 520 id 69 title "Weight maps" style 2
                    view ListBox { frame 292 346 530 490 id 1073 focusable }
                    view PushButton { frame 292 494 372 514 id 72 title "Remove" }
                }
                view Group { frame 28 524 534 548 id 74 title "" style 2
                    view ColorButton { frame 32 526 72 545 id 75 prompt "Bone colour" }
                    view ColorButton { frame 80 526 120 545 id 77 prompt "Selected bone colour" }
                }
            }
        }
    }
}
