# The effector dialog (layout 406).  Group 29 holds one page per subtype
# (region, cross, joint, bone); the bone page's groups 61, 69 and 74 show
# for bones only.  The selection-set list 1067 and the weight-map list
# 1073 stand where the placeholders 67 and 73 would.
resource 'WINT' 406 {
    view ParentWindow {
        frame 0 0 560 576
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
        view Group { frame 20 156 540 222 id 21 title "Second point" style 2
            view Popup { frame 28 172 278 192 id 25 label "Mode:" labelwidth 90 selected 0 entry "One channel" entry "Three channels" }
            view EditText { frame 28 198 178 217 id 22 focusable box 48 198 178 217 label "X:" numbermode kind 3 }
            view EditText { frame 186 198 336 217 id 23 focusable box 206 198 336 217 label "Y:" numbermode kind 3 }
            view EditText { frame 344 198 494 217 id 24 focusable box 364 198 494 217 label "Z:" numbermode kind 3 }
        }
        view PushButton { frame 400 136 540 156 id 79 title "Rebase on parent" }
        view Group { frame 20 228 540 568 id 29 title "" style 2
            view BranchItem region { frame 20 228 540 568
                view EditText { frame 28 236 188 255 id 32 focusable box 88 236 188 255 label "Size X:" numbermode kind 3 }
                view EditText { frame 196 236 346 255 id 33 focusable box 216 236 346 255 label "Y:" numbermode kind 3 }
                view EditText { frame 354 236 504 255 id 34 focusable box 374 236 504 255 label "Z:" numbermode kind 3 }
                view EditText { frame 28 260 188 279 id 36 focusable box 88 260 188 279 label "Corner X:" numbermode kind 3 }
                view EditText { frame 196 260 346 279 id 37 focusable box 216 260 346 279 label "Y:" numbermode kind 3 }
                view EditText { frame 354 260 504 279 id 38 focusable box 374 260 504 279 label "Z:" numbermode kind 3 }
            }
            view BranchItem cross { frame 20 228 540 568 hidden
                view StaticText { frame 28 236 308 252 text "A cross marks a point" }
            }
            view BranchItem joint { frame 20 228 540 568 hidden
                view EditText { frame 28 236 188 255 id 42 focusable box 88 236 188 255 label "Vector X:" numbermode kind 3 }
                view EditText { frame 196 236 346 255 id 43 focusable box 216 236 346 255 label "Y:" numbermode kind 3 }
                view EditText { frame 354 236 504 255 id 44 focusable box 374 236 504 255 label "Z:" numbermode kind 3 }
            }
            view BranchItem bone { frame 20 228 540 568 hidden
                view CheckBox { frame 28 236 168 252 id 46 title "Deforms" }
                view EditText { frame 176 236 336 255 id 47 focusable box 236 236 336 255 label "Length:" numbermode kind 3 }
                view CheckBox { frame 344 236 484 252 id 60 title "Draw as volume" }
                view CheckBox { frame 28 260 168 276 id 49 title "Falloff" }
                view EditText { frame 176 260 336 279 id 50 focusable box 236 260 336 279 label "Inner:" numbermode kind 3 }
                view EditText { frame 344 260 504 279 id 51 focusable box 404 260 504 279 label "Outer:" numbermode kind 3 }
                view Popup { frame 28 284 278 304 id 52 label "Falloff shape:" labelwidth 110 selected 0 entry "Linear" entry "Smooth" entry "Sharp" }
                view CheckBox { frame 286 284 426 300 id 58 title "Deformer option" }
                view EditText { frame 28 308 188 327 id 54 focusable box 88 308 188 327 label "Offset X:" numbermode kind 3 }
                view EditText { frame 196 308 346 327 id 55 focusable box 216 308 346 327 label "Y:" numbermode kind 3 }
                view EditText { frame 354 308 504 327 id 56 focusable box 374 308 504 327 label "Z:" numbermode kind 3 }
                view PushButton { frame 28 332 208 352 id 80 title "Fold rotation" }
                view EditText { frame 216 332 376 351 id 59 focusable box 296 332 376 351 label "Parameter A:" numbermode kind 3 }
                view EditText { frame 384 332 534 351 id 81 focusable box 454 332 534 351 label "Parameter B:" numbermode kind 3 }
                view Group { frame 28 356 280 536 id 61 title "Selection sets" style 2
                    view RadioButtonSet { frame 32 372 100 456 id 66 button "All but" button "Only" button "Sets" button "Set 3" button "Set 4" button "All" labelwidth 0 }
                    view ListBox { frame 104 372 276 506 id 1067 focusable }
                    view PushButton { frame 32 510 112 530 id 64 title "Add..." }
                    view PushButton { frame 120 510 200 530 id 65 title "Remove" }
                }
                view Group { frame 288 356 534 536 id 69 title "Weight maps" style 2
                    view ListBox { frame 292 372 530 506 id 1073 focusable }
                    view PushButton { frame 292 510 372 530 id 72 title "Remove" }
                }
                view Group { frame 28 540 534 564 id 74 title "" style 2
                    view ColorButton { frame 32 542 72 561 id 75 prompt "Bone colour" }
                    view ColorButton { frame 80 542 120 561 id 77 prompt "Selected bone colour" }
                }
            }
        }
    }
}
