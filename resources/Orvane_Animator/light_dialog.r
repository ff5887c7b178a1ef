# The light dialog (layout 401).  Items are addressed by their ids; the roll
# dial, the curve graph, the texture-map list and the sliders are made in
# code in place of views 1, 176, 182, 214, 221 and 229.  Tab 8 is removed
# when the dialog is made.
resource 'WINT' 401 {
    view ParentWindow {
        frame 0 0 640 560
        view TabControl { frame 8 8 632 552 id 212
            label "General" label "Range" label "Shadows" label "Geometry" label "Glow and fog" label "Area light" label "Photons" label "Flare" label "Spare"
            view BranchItem general { frame 8 8 632 552
                view Popup { frame 20 40 270 60 id 2 label "Type:" labelwidth 90 selected 0 entry "Camera" entry "Infinite" entry "Radial" entry "Ambient" entry "Spot" entry "Tube" entry "Area" }
                view Popup { frame 278 40 528 60 id 169 label "Mode:" labelwidth 90 selected 0 entry "Mode 1" entry "Mode 2" entry "Mode 3" }
                view Popup { frame 20 64 270 84 id 12 label "Position:" labelwidth 90 selected 0 entry "One channel" entry "Three channels" }
                view Popup { frame 278 64 528 84 id 16 label "Target:" labelwidth 90 selected 0 entry "One channel" entry "Three channels" }
                view EditText { frame 20 88 170 107 id 9 focusable box 40 88 170 107 label "X:" numbermode kind 3 }
                view EditText { frame 178 88 328 107 id 10 focusable box 198 88 328 107 label "Y:" numbermode kind 3 }
                view EditText { frame 336 88 486 107 id 11 focusable box 356 88 486 107 label "Z:" numbermode kind 3 }
                view EditText { frame 20 112 200 131 id 13 focusable box 80 112 200 131 label "Target X:" numbermode kind 3 }
                view EditText { frame 208 112 358 131 id 14 focusable box 228 112 358 131 label "Y:" numbermode kind 3 }
                view EditText { frame 366 112 516 131 id 15 focusable box 386 112 516 131 label "Z:" numbermode kind 3 }
                view Group { frame 20 136 620 166 id 178 title "" style 2
                    view BranchItem aimPoint { frame 20 136 620 166
                        view StaticText { frame 24 142 304 158 text "Aimed at its target point" }
                    }
                    view BranchItem aimParallel { frame 20 136 620 166 hidden
                        view StaticText { frame 24 142 304 158 text "Parallel light: its direction counts" }
                    }
                }
                view EditText { frame 20 168 160 187 id 17 focusable box 60 168 160 187 label "Pan:" numbermode kind 3 }
                view EditText { frame 168 168 308 187 id 18 focusable box 208 168 308 187 label "Tilt:" numbermode kind 3 }
                view EditText { frame 316 168 456 187 id 19 focusable box 356 168 456 187 label "Roll:" numbermode kind 3 }
                view FWView { frame 464 168 504 208 id 1 }
                view EditText { frame 20 208 220 227 id 20 focusable box 90 208 220 227 label "Distance:" numbermode kind 3 }
                view CheckBox { frame 228 208 348 224 id 21 title "Light on" }
                view Group { frame 20 232 620 262 id 188 title "" style 2
                    view BranchItem sizeRange { frame 20 232 620 262
                        view StaticText { frame 24 238 304 254 text "Cone and range" }
                    }
                    view BranchItem sizeParallel { frame 20 232 620 262 hidden
                        view StaticText { frame 24 238 304 254 text "Parallel beam" }
                    }
                }
                view StaticText { frame 20 264 100 280 id 274 text "Cone angle:" }
                view EditText { frame 108 264 188 283 id 27 focusable box 108 264 188 283 label "" numbermode kind 3 }
                view EditText { frame 196 264 366 283 id 28 focusable box 276 264 366 283 label "Inner cone:" numbermode kind 3 }
                view EditText { frame 374 264 504 283 id 29 focusable box 424 264 504 283 label "Edge:" numbermode kind 3 }
                view ColorButton { frame 20 288 60 307 id 24 prompt "Light colour" }
                view EditText { frame 68 288 238 307 id 25 focusable box 148 288 238 307 label "Intensity:" numbermode kind 3 }
                view EditText { frame 246 288 436 307 id 26 focusable box 346 288 436 307 label "Source radius:" numbermode kind 3 }
                view EditText { frame 20 312 210 331 id 33 focusable box 120 312 210 331 label "Shape radius:" numbermode kind 3 }
                view CheckBox { frame 218 312 368 328 id 32 title "Range by cone" }
                view CheckBox { frame 376 312 476 328 id 30 title "Specular" }
                view CheckBox { frame 484 312 584 328 id 31 title "Diffuse" }
                view StaticText { frame 20 336 70 352 text "Show:" }
                view CheckBox { frame 78 336 158 352 id 3 title "Cone" }
                view CheckBox { frame 166 336 246 352 id 4 title "Range" }
                view CheckBox { frame 254 336 334 352 id 5 title "Fog" }
                view CheckBox { frame 342 336 422 352 id 6 title "Glow" }
                view CheckBox { frame 430 336 510 352 id 7 title "Flare" }
                view CheckBox { frame 20 360 150 376 id 8 title "Source radius" }
                view CheckBox { frame 158 360 288 376 id 166 title "Flare radius" }
                view CheckBox { frame 296 360 426 376 id 167 title "Shape radius" }
                view CheckBox { frame 434 360 584 376 id 168 title "Lights the views" }
                view StaticText { frame 20 384 220 400 text "Projected maps" }
                view StaticText { frame 228 384 428 400 text "Objects" }
                view FWView { frame 20 408 250 472 id 181 }
                view FWView { frame 24 412 246 468 id 182 }
                view ListBox { frame 254 408 454 472 id 1174 focusable }
                view PushButton { frame 20 480 90 500 id 222 title "New" }
                view PushButton { frame 98 480 168 500 id 223 title "Delete" }
                view PushButton { frame 176 480 246 500 id 224 title "Replace" }
                view RadioButtonSet { frame 254 480 454 500 id 216 button "Leave out" button "Light only" labelwidth 0 }
                view PushButton { frame 258 504 348 524 id 217 title "Add..." }
                view PushButton { frame 356 504 446 524 id 218 title "Remove" }
            }
            view BranchItem range { frame 8 8 632 552 hidden
                view CheckBox { frame 20 40 140 56 id 35 title "Range on" }
                view Popup { frame 148 40 368 60 id 37 label "Dropoff:" labelwidth 90 selected 0 entry "Range" entry "Physical" }
                view EditText { frame 376 40 556 59 id 34 focusable box 436 40 556 59 label "Range:" numbermode kind 3 }
                view Group { frame 20 64 620 94 id 172 title "" style 2
                    view BranchItem rangeInfo { frame 20 64 620 94
                        view StaticText { frame 24 70 404 86 text "The light ends at its range or falls off physically." }
                    }
                }
                view FWUserControl { frame 20 96 254 216 id 173 }
                view EditText { frame 262 96 432 115 id 36 focusable box 332 96 432 115 label "Softness:" numbermode kind 3 }
                view FWView { frame 440 96 560 112 id 214 }
                view EditText { frame 262 120 432 139 id 38 focusable box 332 120 432 139 label "Falloff:" numbermode kind 3 }
                view StaticText { frame 262 144 462 160 text "Dropoff distance" }
                view EditText { frame 262 168 432 187 id 39 focusable box 332 168 432 187 label "Absolute:" numbermode kind 3 }
                view EditText { frame 262 192 432 211 id 40 focusable box 332 192 432 211 label "Percent:" numbermode kind 3 }
                view RadioButtonSet { frame 440 192 600 212 id 215 button "Absolute" button "Percent" labelwidth 0 }
                view StaticText { frame 262 216 332 232 text "Distance:" }
                view StaticText { frame 340 216 420 232 id 240 text "0" }
                view Popup { frame 20 264 220 284 id 50 label "Curve:" labelwidth 90 selected 0 entry "First" entry "Second" }
                view CheckBox { frame 228 264 348 280 id 51 title "First curve" }
                view CheckBox { frame 356 264 476 280 id 60 title "Second curve" }
                view EditText { frame 20 288 120 307 id 52 focusable box 44 288 120 307 label "x1:" numbermode kind 3 }
                view EditText { frame 128 288 228 307 id 53 focusable box 152 288 228 307 label "y1:" numbermode kind 3 }
                view EditText { frame 236 288 336 307 id 54 focusable box 260 288 336 307 label "x2:" numbermode kind 3 }
                view EditText { frame 344 288 444 307 id 55 focusable box 368 288 444 307 label "y2:" numbermode kind 3 }
                view EditText { frame 20 312 120 331 id 56 focusable box 44 312 120 331 label "x1:" numbermode kind 3 }
                view EditText { frame 128 312 228 331 id 58 focusable box 152 312 228 331 label "y1:" numbermode kind 3 }
                view EditText { frame 236 312 336 331 id 57 focusable box 260 312 336 331 label "x2:" numbermode kind 3 }
                view EditText { frame 344 312 444 331 id 59 focusable box 368 312 444 331 label "y2:" numbermode kind 3 }
                view FWView { frame 20 336 220 436 id 176 }
                view PushButton { frame 228 336 318 356 id 219 title "Reset curve" }
            }
            view BranchItem shadows { frame 8 8 632 552 hidden
                view CheckBox { frame 20 40 140 56 id 71 title "Shadows" }
                view Popup { frame 148 40 368 60 id 72 label "Type:" labelwidth 90 selected 0 entry "Shadow map" entry "Traced" }
                view Popup { frame 376 40 596 60 id 42 label "Optimise:" labelwidth 90 selected 0 entry "None" entry "Low" entry "Medium" entry "High" }
                view Group { frame 20 64 620 214 id 177 title "Shadow settings" style 2
                    view BranchItem shadowMap { frame 20 64 620 214
                        view CheckBox { frame 24 88 174 104 id 73 title "Map option 1" }
                        view CheckBox { frame 184 88 334 104 id 74 title "Map option 2" }
                        view ColorButton { frame 344 88 384 107 id 83 prompt "Shadow colour" }
                        view EditText { frame 24 112 174 131 id 75 focusable box 104 112 174 131 label "Width:" numbermode kind 1 }
                        view EditText { frame 184 112 334 131 id 76 focusable box 264 112 334 131 label "Height:" numbermode kind 1 }
                        view EditText { frame 344 112 494 131 id 79 focusable box 424 112 494 131 label "Samples:" numbermode kind 1 }
                        view EditText { frame 24 136 174 155 id 77 focusable box 104 136 174 155 label "Bias:" numbermode kind 3 }
                        view EditText { frame 184 136 334 155 id 78 focusable box 264 136 334 155 label "Blur:" numbermode kind 3 }
                        view EditText { frame 24 160 174 179 id 80 focusable box 104 160 174 179 label "Near:" numbermode kind 3 }
                        view EditText { frame 184 160 334 179 id 81 focusable box 264 160 334 179 label "Far:" numbermode kind 3 }
                        view EditText { frame 344 160 494 179 id 82 focusable box 424 160 494 179 label "Density:" numbermode kind 3 }
                    }
                    view BranchItem shadowTraced { frame 20 64 620 214 hidden
                        view CheckBox { frame 24 88 174 104 id 84 title "Soft" }
                        view EditText { frame 184 88 334 107 id 85 focusable box 264 88 334 107 label "Softness:" numbermode kind 3 }
                        view CheckBox { frame 24 112 174 128 id 86 title "Area source" }
                        view EditText { frame 184 112 334 131 id 87 focusable box 264 112 334 131 label "Samples:" numbermode kind 1 }
                        view EditText { frame 24 136 224 155 id 88 focusable box 134 136 224 155 label "Source radius:" numbermode kind 3 }
                        view EditText { frame 234 136 384 155 id 89 focusable box 314 136 384 155 label "Angle:" numbermode kind 3 }
                        view CheckBox { frame 24 160 204 176 id 90 title "Global illumination" }
                        view CheckBox { frame 214 160 364 176 id 91 title "Transparent" }
                        view EditText { frame 24 184 174 203 id 92 focusable box 104 184 174 203 label "Quality:" numbermode kind 3 }
                        view FWView { frame 184 184 304 200 id 221 }
                        view Popup { frame 314 184 534 204 id 93 label "Optimise:" labelwidth 90 selected 0 entry "None" entry "Low" entry "Medium" entry "High" }
                    }
                    view BranchItem shadowArea { frame 20 64 620 214 hidden
                        view CheckBox { frame 24 88 174 104 id 94 title "Transparent" }
                        view CheckBox { frame 184 88 364 104 id 95 title "Global illumination" }
                        view EditText { frame 24 112 174 131 id 96 focusable box 104 112 174 131 label "Softness:" numbermode kind 3 }
                        view EditText { frame 184 112 334 131 id 97 focusable box 264 112 334 131 label "Spread:" numbermode kind 3 }
                    }
                }
            }
            view BranchItem geometry { frame 8 8 632 552 hidden
                view CheckBox { frame 20 40 140 56 id 146 title "Geometry" }
                view CheckBox { frame 148 40 268 56 id 147 title "Two-sided" }
                view EditText { frame 276 40 426 59 id 141 focusable box 316 40 426 59 label "Lux:" numbermode kind 3 }
                view EditText { frame 20 64 170 83 id 142 focusable box 80 64 170 83 label "Scale X:" numbermode kind 3 }
                view EditText { frame 178 64 288 83 id 143 focusable box 198 64 288 83 label "Y:" numbermode kind 3 }
                view EditText { frame 296 64 406 83 id 144 focusable box 316 64 406 83 label "Z:" numbermode kind 3 }
                view CheckBox { frame 414 64 564 80 id 145 title "Scale by element" }
                view RadioButtonSet { frame 20 88 320 108 id 227 button "None" button "Object file" button "Element" labelwidth 0 }
                view PushButton { frame 328 88 418 108 id 225 title "Choose..." }
                view Group { frame 20 112 620 172 id 207 title "Source" style 2 hidden
                    view Group { frame 24 128 614 168 id 183 title "" style 2
                        view BranchItem sourceNone { frame 24 128 614 168
                        }
                        view BranchItem sourceFile { frame 24 128 614 168 hidden
                            view FWUserControl { frame 30 136 430 156 id 184 }
                        }
                        view BranchItem sourceElement { frame 24 128 614 168 hidden
                            view FWUserControl { frame 30 136 430 156 id 185 }
                        }
                    }
                }
            }
            view BranchItem volumes { frame 8 8 632 552 hidden
                view CheckBox { frame 20 40 100 56 id 98 title "Glow" }
                view ColorButton { frame 108 40 148 59 id 99 prompt "Glow colour" }
                view ColorButton { frame 156 40 196 59 id 100 prompt "Glow colour" }
                view CheckBox { frame 204 40 304 56 id 105 title "Shadowed" }
                view CheckBox { frame 312 40 412 56 id 111 title "Option 2" }
                view CheckBox { frame 420 40 520 56 id 112 title "Option 3" }
                view EditText { frame 20 64 160 83 id 101 focusable box 80 64 160 83 label "Size 1:" numbermode kind 3 }
                view EditText { frame 168 64 308 83 id 102 focusable box 228 64 308 83 label "Size 2:" numbermode kind 3 }
                view EditText { frame 316 64 456 83 id 103 focusable box 376 64 456 83 label "Size 3:" numbermode kind 3 }
                view EditText { frame 464 64 614 83 id 104 focusable box 534 64 614 83 label "Intensity:" numbermode kind 3 }
                view EditText { frame 20 88 160 107 id 106 focusable box 80 88 160 107 label "Falloff:" numbermode kind 3 }
                view EditText { frame 168 88 308 107 id 107 focusable box 228 88 308 107 label "Steps:" numbermode kind 1 }
                view Popup { frame 316 88 556 108 id 108 label "Smoke:" labelwidth 60 selected 0 entry "None" }
                view CheckBox { frame 20 124 100 140 id 113 title "Fog" }
                view ColorButton { frame 108 124 148 143 id 114 prompt "Fog colour" }
                view ColorButton { frame 156 124 196 143 id 115 prompt "Fog colour" }
                view CheckBox { frame 204 124 304 140 id 120 title "Shadowed" }
                view CheckBox { frame 312 124 412 140 id 125 title "Option 2" }
                view CheckBox { frame 420 124 520 140 id 126 title "Option 3" }
                view EditText { frame 20 148 160 167 id 116 focusable box 80 148 160 167 label "Size 1:" numbermode kind 3 }
                view EditText { frame 168 148 308 167 id 117 focusable box 228 148 308 167 label "Size 2:" numbermode kind 3 }
                view EditText { frame 316 148 456 167 id 118 focusable box 376 148 456 167 label "Size 3:" numbermode kind 3 }
                view EditText { frame 464 148 614 167 id 119 focusable box 534 148 614 167 label "Intensity:" numbermode kind 3 }
                view EditText { frame 20 172 160 191 id 121 focusable box 80 172 160 191 label "Falloff:" numbermode kind 3 }
                view EditText { frame 168 172 308 191 id 122 focusable box 228 172 308 191 label "Steps:" numbermode kind 1 }
                view Popup { frame 316 172 556 192 id 123 label "Smoke:" labelwidth 60 selected 0 entry "None" }
                view CheckBox { frame 20 208 160 224 id 110 title "Light option 1" }
                view CheckBox { frame 168 208 308 224 id 124 title "Light option 2" }
                view CheckBox { frame 316 208 456 224 id 109 title "Light option 3" }
                view StaticText { frame 20 232 220 248 id 179 text "Volume effects" }
                view StaticText { frame 228 232 428 248 id 180 text "follow the light" }
            }
            view BranchItem area { frame 8 8 632 552 hidden
                view EditText { frame 20 40 170 59 id 22 focusable box 100 40 170 59 label "Width:" numbermode kind 3 }
                view EditText { frame 178 40 328 59 id 23 focusable box 258 40 328 59 label "Height:" numbermode kind 3 }
                view EditText { frame 336 40 486 59 id 41 focusable box 416 40 486 59 label "Samples:" numbermode kind 3 }
                view EditText { frame 20 64 170 83 id 43 focusable box 100 64 170 83 label "Value 1:" numbermode kind 3 }
                view EditText { frame 178 64 328 83 id 44 focusable box 258 64 328 83 label "Value 2:" numbermode kind 3 }
                view CheckBox { frame 336 64 486 80 id 45 title "Option" }
                view EditText { frame 20 88 170 107 id 46 focusable box 100 88 170 107 label "Value 3:" numbermode kind 3 }
                view Popup { frame 20 112 240 132 id 47 label "Port set:" labelwidth 90 selected 0 entry "None" }
                view StaticText { frame 248 112 398 128 id 231 text "" }
                view CheckBox { frame 406 112 556 128 id 48 title "Option A" }
                view CheckBox { frame 20 136 170 152 id 49 title "Option B" }
                view CheckBox { frame 20 160 170 176 id 61 title "Option C" }
                view CheckBox { frame 178 160 328 176 id 127 title "Option D" }
                view Popup { frame 336 160 556 180 id 128 label "Emission:" labelwidth 90 selected 0 entry "Both" entry "Front" entry "Texture" }
                view CheckBox { frame 20 184 110 200 id 129 title "Link 1" }
                view CheckBox { frame 118 184 208 200 id 130 title "Link 2" }
                view CheckBox { frame 216 184 306 200 id 131 title "Link 3" }
                view CheckBox { frame 314 184 404 200 id 132 title "Link 4" }
                view CheckBox { frame 412 184 502 200 id 133 title "Link 5" }
                view CheckBox { frame 510 184 600 200 id 134 title "Link 6" }
                view CheckBox { frame 20 208 110 224 id 135 title "Link 7" }
                view CheckBox { frame 118 208 208 224 id 136 title "Link 8" }
                view CheckBox { frame 216 208 306 224 id 137 title "Link 9" }
                view CheckBox { frame 314 208 404 224 id 138 title "Link 10" }
                view CheckBox { frame 412 208 502 224 id 139 title "Link 11" }
                view CheckBox { frame 510 208 600 224 id 140 title "Link 12" }
                view StaticText { frame 20 232 170 248 id 175 text "Area light" }
                view StaticText { frame 178 232 328 248 id 194 text "No port set" }
            }
            view BranchItem photons { frame 8 8 632 552 hidden
                view CheckBox { frame 20 40 170 56 id 148 title "Photons" }
                view Popup { frame 178 40 398 60 id 170 label "Mode:" labelwidth 90 selected 0 entry "Off" entry "Mirror" entry "Both" }
                view EditText { frame 20 64 170 83 id 149 focusable box 100 64 170 83 label "Energy:" numbermode kind 3 }
                view EditText { frame 178 64 328 83 id 150 focusable box 258 64 328 83 label "Cone:" numbermode kind 3 }
                view EditText { frame 336 64 486 83 id 152 focusable box 416 64 486 83 label "Bias:" numbermode kind 3 }
                view EditText { frame 20 88 170 107 id 155 focusable box 100 88 170 107 label "Size 1:" numbermode kind 3 }
                view EditText { frame 178 88 328 107 id 156 focusable box 258 88 328 107 label "Size 2:" numbermode kind 3 }
                view EditText { frame 336 88 486 107 id 157 focusable box 416 88 486 107 label "Count:" numbermode kind 3 }
                view EditText { frame 20 112 170 131 id 158 focusable box 100 112 170 131 label "Radius:" numbermode kind 3 }
                view EditText { frame 178 112 328 131 id 162 focusable box 258 112 328 131 label "Value 1:" numbermode kind 3 }
                view EditText { frame 336 112 486 131 id 163 focusable box 416 112 486 131 label "Value 2:" numbermode kind 3 }
                view FWView { frame 20 136 220 152 id 229 }
                view CheckBox { frame 20 160 130 176 id 151 title "Option 1" }
                view CheckBox { frame 138 160 248 176 id 153 title "Option 2" }
                view CheckBox { frame 256 160 366 176 id 154 title "Shadow cone" }
                view CheckBox { frame 374 160 484 176 id 159 title "Option 4" }
                view CheckBox { frame 492 160 602 176 id 164 title "Option 5" }
                view Popup { frame 20 184 240 204 id 160 label "File:" labelwidth 90 selected 0 entry "Automatic" entry "Fixed" entry "Choose..." }
                view Popup { frame 248 184 468 204 id 165 label "Bake:" labelwidth 90 selected 0 entry "Off" entry "Into vertices" entry "Into database" }
                view Popup { frame 20 208 240 228 id 161 label "Scene:" labelwidth 90 selected 0 entry "Photons" entry "Photons and GI" entry "Photons only" }
                view StaticText { frame 20 232 170 248 id 243 text "" }
                view StaticText { frame 178 232 298 248 id 186 text "Projection" }
                view StaticText { frame 306 232 426 248 id 187 text "Photon emitter" }
            }
            view BranchItem flare { frame 8 8 632 552 hidden
                view Popup { frame 20 40 240 60 id 62 label "Flare:" labelwidth 90 selected 0 entry "None" }
                view PushButton { frame 248 40 338 60 id 220 title "Edit..." }
                view CheckBox { frame 20 64 150 80 id 63 title "Flare option 1" }
                view CheckBox { frame 158 64 288 80 id 64 title "Flare option 2" }
                view CheckBox { frame 296 64 426 80 id 65 title "Flare option 3" }
                view CheckBox { frame 434 64 564 80 id 66 title "Flare option 4" }
                view CheckBox { frame 20 88 150 104 id 67 title "Flare option 5" }
                view CheckBox { frame 158 88 288 104 id 68 title "Flare option 6" }
                view CheckBox { frame 296 88 426 104 id 70 title "Flare option 8" }
                view EditText { frame 20 112 170 131 id 69 focusable box 100 112 170 131 label "Flare size:" numbermode kind 3 }
            }
            view BranchItem spare { frame 8 8 632 552 hidden
            }
        }
    }
}

# The cone item's caption: 1 for spot lights, 2 for the shadow or photon
# cone of the others.
resource 'STR#' 25504 {
    "Cone angle:"   # 1
    "Shadow cone:"  # 2
}

# The falloff preview's background: the curve area with a grid, its axes and
# the target distance's line at the middle.
resource 'PICT' 5050 { png "art/light_falloff_5050.png" }
