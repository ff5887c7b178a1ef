# The material dialog: the surface of a material or a group.  The slot lists
# are made in code inside their placeholder views (92 to 125), the material
# box inside view 128, the curve previews in views 105, 113 and 121 and the
# linked groups' list in view 126.
resource 'WINT' 410 {
    view ParentWindow {
        frame 0 0 1250 997
        view CheckBox { frame 10 10 140 26 id 2 title "Polygon outline" }
        view ColorButton { frame 145 10 175 30 id 5 prompt "Polygon outline colour" }
        view EditText { frame 180 10 240 29 box 180 10 240 29 id 8 focusable numbermode kind 3 }
        view CheckBox { frame 250 10 360 26 id 3 title "Edge outline" }
        view ColorButton { frame 365 10 395 30 id 6 prompt "Edge outline colour" }
        view EditText { frame 400 10 460 29 box 400 10 460 29 id 9 focusable numbermode kind 3 }
        view CheckBox { frame 10 34 140 50 id 4 title "Silhouette outline" }
        view ColorButton { frame 145 34 175 54 id 7 prompt "Silhouette outline colour" }
        view EditText { frame 180 34 240 53 box 180 34 240 53 id 10 focusable numbermode kind 3 }
        view StaticText { frame 250 36 350 50 text "Displacement" }
        view EditText { frame 350 34 410 53 box 350 34 410 53 id 11 focusable numbermode kind 3 }
        view ColorSlider { frame 415 34 495 52 id 181 range 0 1 0 steps 100 }
        view StaticText { frame 10 64 120 78 text "Base colour" }
        view ColorButton { frame 125 62 155 82 id 13 prompt "Base colour" }
        view CheckBox { frame 165 62 325 78 id 16 title "Own colour in views" }
        view StaticText { frame 10 88 120 102 text "Amount" }
        view EditText { frame 125 86 185 105 box 125 86 185 105 id 12 focusable numbermode kind 3 }
        view ColorSlider { frame 190 86 300 104 id 185 range 0 1 0 steps 100 }
        view StaticText { frame 10 111 120 125 text "Roughness" }
        view EditText { frame 125 109 185 128 box 125 109 185 128 id 14 focusable numbermode kind 3 }
        view ColorSlider { frame 190 109 300 127 id 186 range 0 10 0 steps 100 }
        view StaticText { frame 10 134 120 148 text "Alpha" }
        view EditText { frame 125 132 185 151 box 125 132 185 151 id 15 focusable numbermode kind 3 }
        view ColorSlider { frame 190 132 300 150 id 187 range 0 1 0 steps 100 }
        view StaticText { frame 10 157 120 171 text "Diffuse depth" }
        view EditText { frame 125 155 185 174 box 125 155 185 174 id 17 focusable numbermode kind 3 }
        view StaticText { frame 195 157 275 171 text "Diffuse limit" }
        view EditText { frame 275 155 335 174 box 275 155 335 174 id 18 focusable numbermode kind 3 }
        view StaticText { frame 10 183 120 197 text "Ambient" }
        view ColorButton { frame 125 181 155 201 id 26 prompt "Ambient colour" }
        view StaticText { frame 10 207 120 221 text "Ambient amount" }
        view EditText { frame 125 205 185 224 box 125 205 185 224 id 25 focusable numbermode kind 3 }
        view ColorSlider { frame 190 205 300 223 id 199 range 0 1 0 steps 100 }
        view StaticText { frame 10 230 120 244 text "Specular" }
        view ColorButton { frame 125 228 155 248 id 22 prompt "Specular colour" }
        view CheckBox { frame 165 228 315 244 id 23 title "From base colour" }
        view PushButton { frame 320 228 410 248 id 195 title "Glossy GI..." }
        view StaticText { frame 10 254 120 268 text "Specular amount" }
        view EditText { frame 125 252 185 271 box 125 252 185 271 id 24 focusable numbermode kind 3 }
        view ColorSlider { frame 190 252 300 270 id 194 range 0 1 0 steps 100 }
        view StaticText { frame 10 277 120 291 text "Glossiness" }
        view EditText { frame 125 275 185 294 box 125 275 185 294 id 19 focusable numbermode kind 3 }
        view ColorSlider { frame 190 275 300 293 id 191 range 0 1 0 steps 100 }
        view StaticText { frame 10 300 120 314 text "Sharpness" }
        view EditText { frame 125 298 185 317 box 125 298 185 317 id 20 focusable numbermode kind 3 }
        view ColorSlider { frame 190 298 300 316 id 192 range 0 200 0 steps 100 }
        view StaticText { frame 10 323 120 337 text "Offset" }
        view EditText { frame 125 321 185 340 box 125 321 185 340 id 21 focusable numbermode kind 3 }
        view ColorSlider { frame 190 321 300 339 id 193 range 0 4 0 steps 100 }
        view StaticText { frame 10 346 120 360 text "Reflection" }
        view ColorButton { frame 125 344 155 364 id 28 prompt "Reflection colour" }
        view CheckBox { frame 165 344 295 360 id 32 title "From base colour" }
        view CheckBox { frame 300 344 390 360 id 31 title "Additive" }
        view StaticText { frame 10 370 120 384 text "Reflection amount" }
        view EditText { frame 125 368 185 387 box 125 368 185 387 id 27 focusable numbermode kind 3 }
        view ColorSlider { frame 190 368 300 386 id 207 range 0 1 0 steps 100 }
        view StaticText { frame 10 393 120 407 text "Falloff" }
        view EditText { frame 125 391 185 410 box 125 391 185 410 id 29 focusable numbermode kind 3 }
        view ColorSlider { frame 190 391 300 409 id 208 range 0 20 0 steps 100 }
        view StaticText { frame 10 416 120 430 text "Reflection alpha" }
        view EditText { frame 125 414 185 433 box 125 414 185 433 id 30 focusable numbermode kind 3 }
        view ColorSlider { frame 190 414 300 432 id 209 range 0 1 0 steps 100 }
        view FWView { frame 310 368 400 434 id 105 }
        view CheckBox { frame 10 437 80 453 id 34 title "Trace" }
        view CheckBox { frame 85 437 155 453 id 33 title "Maps" }
        view CheckBox { frame 160 437 260 453 id 35 title "Screen map" }
        view RadioButtonSet { frame 265 437 415 457 id 210 button "Screen" button "Cube" labelwidth 1 }
        view PushButton { frame 420 437 480 457 id 211 title "Map..." }
        view Popup { frame 10 461 230 481 id 47 label "Reflections:" labelwidth 90 selected 0 entry "Off" entry "Rays" entry "Photons" }
        view Popup { frame 240 461 460 481 id 36 label "Blur:" labelwidth 90 selected 0 entry "Off" entry "Blur" entry "Glossy" }
        view StaticText { frame 10 487 120 501 text "Blur amount" }
        view EditText { frame 125 485 185 504 box 125 485 185 504 id 37 focusable numbermode kind 3 }
        view ColorSlider { frame 190 485 300 503 id 215 range 0 1 0 steps 100 }
        view StaticText { frame 10 510 120 524 text "Blur angle" }
        view EditText { frame 125 508 185 527 box 125 508 185 527 id 39 focusable numbermode kind 3 }
        view StaticText { frame 195 510 255 524 text "Samples" }
        view EditText { frame 255 508 315 527 box 255 508 315 527 id 38 focusable numbermode kind 1 }
        view CheckBox { frame 325 508 405 524 id 40 title "Jitter" }
        view StaticText { frame 10 534 120 548 text "Caustic amount" }
        view EditText { frame 125 532 185 551 box 125 532 185 551 id 41 focusable numbermode kind 3 }
        view ColorSlider { frame 190 532 300 550 id 216 range 0 1 0 steps 100 }
        view ColorButton { frame 310 532 340 552 id 42 prompt "Caustic colour" }
        view StaticText { frame 10 557 120 571 text "Caustic focus" }
        view EditText { frame 125 555 185 574 box 125 555 185 574 id 44 focusable numbermode kind 3 }
        view StaticText { frame 195 557 255 571 text "Depth" }
        view EditText { frame 255 555 315 574 box 255 555 315 574 id 45 focusable numbermode kind 3 }
        view CheckBox { frame 325 555 405 571 id 43 title "Caustics" }
        view StaticText { frame 10 581 120 595 text "Caustic radius" }
        view EditText { frame 125 579 185 598 box 125 579 185 598 id 46 focusable numbermode kind 3 }
        view ColorSlider { frame 190 579 300 597 id 217 range 0 1 0 steps 100 }
        view StaticText { frame 10 604 120 618 text "Fresnel base" }
        view EditText { frame 125 602 185 621 box 125 602 185 621 id 50 focusable numbermode kind 3 }
        view ColorSlider { frame 190 602 300 620 id 218 range 1 10 1 steps 100 }
        view StaticText { frame 10 627 120 641 text "Fresnel factor" }
        view EditText { frame 125 625 185 644 box 125 625 185 644 id 49 focusable numbermode kind 3 }
        view ColorSlider { frame 190 625 300 643 id 219 range 0 2 0 steps 100 }
        view StaticText { frame 10 650 120 664 text "Fresnel depth" }
        view EditText { frame 125 648 185 667 box 125 648 185 667 id 48 focusable numbermode kind 3 }
        view ColorSlider { frame 190 648 300 666 id 220 range 0 1 0 steps 100 }
        view StaticText { frame 420 60 530 74 text "Transparency" }
        view ColorButton { frame 535 58 565 78 id 52 prompt "Transparency colour" }
        view ColorButton { frame 570 58 600 78 id 53 prompt "Transparency colour" }
        view CheckBox { frame 610 58 710 74 id 54 title "Refraction" }
        view StaticText { frame 420 84 530 98 text "Opacity" }
        view EditText { frame 535 82 595 101 box 535 82 595 101 id 51 focusable numbermode kind 3 }
        view ColorSlider { frame 600 82 710 100 id 228 range 0 1 0 steps 100 }
        view StaticText { frame 420 107 530 121 text "Index" }
        view EditText { frame 535 105 595 124 box 535 105 595 124 id 55 focusable numbermode kind 3 }
        view CheckBox { frame 605 105 685 121 id 58 title "Fresnel" }
        view CheckBox { frame 685 105 785 121 id 59 title "Two sided" }
        view RadioButtonSet { frame 420 129 720 149 id 229 button "Glass" button "Water" button "Custom" labelwidth 60 }
        view RadioButtonSet { frame 420 163 570 183 id 230 button "Thin" button "Solid" labelwidth 60 }
        view RadioButtonSet { frame 575 163 725 183 id 231 button "Thin" button "Solid" labelwidth 60 }
        view RadioButtonSet { frame 420 187 720 207 id 232 button "None" button "Tint" button "Filter" labelwidth 60 }
        view Group { frame 420 211 720 231 id 112 title "" style 2
            view BranchItem tint0 { frame 420 211 720 231
                view StaticText { frame 424 213 716 227 text "No tint" }
            }
            view BranchItem tint1 { frame 420 211 720 231 hidden
                view StaticText { frame 424 213 716 227 text "Tinted by colour" }
            }
            view BranchItem tint2 { frame 420 211 720 231 hidden
                view StaticText { frame 424 213 716 227 text "Filtered by curve" }
            }
        }
        view ColorButton { frame 420 235 450 255 id 60 prompt "Tint colour" }
        view StaticText { frame 460 237 520 251 id 114 text "" }
        view StaticText { frame 420 261 530 275 text "Tint amount" }
        view EditText { frame 535 259 595 278 box 535 259 595 278 id 56 focusable numbermode kind 3 }
        view ColorSlider { frame 600 259 710 277 id 233 range 0 1 0 steps 100 }
        view StaticText { frame 420 284 530 298 text "Tint falloff" }
        view EditText { frame 535 282 595 301 box 535 282 595 301 id 57 focusable numbermode kind 3 }
        view ColorSlider { frame 600 282 710 300 id 235 range 0 20 0 steps 100 }
        view RadioButtonSet { frame 420 305 660 325 id 234 button "Flat" button "In" button "Out" labelwidth 60 }
        view FWView { frame 730 239 820 305 id 113 }
        view Popup { frame 420 329 640 349 id 87 label "Refraction:" labelwidth 90 selected 0 entry "Off" entry "Rays" }
        view Popup { frame 650 329 870 349 id 72 label "Caustics:" labelwidth 90 selected 0 entry "Off" entry "Rays" entry "Photons" }
        view StaticText { frame 420 355 530 369 text "Blur amount" }
        view EditText { frame 535 353 595 372 box 535 353 595 372 id 69 focusable numbermode kind 3 }
        view ColorSlider { frame 600 353 710 371 id 239 range 0 1 0 steps 100 }
        view StaticText { frame 420 378 530 392 text "Blur angle" }
        view EditText { frame 535 376 595 395 box 535 376 595 395 id 71 focusable numbermode kind 3 }
        view StaticText { frame 605 378 665 392 text "Samples" }
        view EditText { frame 665 376 725 395 box 665 376 725 395 id 70 focusable numbermode kind 1 }
        view CheckBox { frame 420 400 500 416 id 67 title "Volume" }
        view CheckBox { frame 505 400 635 416 id 68 title "Volume shadows" }
        view StaticText { frame 420 422 530 436 text "Volume density" }
        view EditText { frame 535 420 595 439 box 535 420 595 439 id 66 focusable numbermode kind 3 }
        view ColorSlider { frame 600 420 710 438 id 238 range 0 10 0 steps 100 }
        view StaticText { frame 420 445 530 459 text "Caustic amount" }
        view EditText { frame 535 443 595 462 box 535 443 595 462 id 61 focusable numbermode kind 3 }
        view ColorSlider { frame 600 443 710 461 id 236 range 0 1 0 steps 100 }
        view StaticText { frame 420 468 530 482 text "Caustic focus" }
        view EditText { frame 535 466 595 485 box 535 466 595 485 id 62 focusable numbermode kind 3 }
        view StaticText { frame 605 468 665 482 text "Depth" }
        view EditText { frame 665 466 725 485 box 665 466 725 485 id 63 focusable numbermode kind 3 }
        view StaticText { frame 420 492 530 506 text "Caustic radius" }
        view EditText { frame 535 490 595 509 box 535 490 595 509 id 64 focusable numbermode kind 3 }
        view ColorSlider { frame 600 490 710 508 id 237 range 0 1 0 steps 100 }
        view StaticText { frame 420 515 530 529 text "Intensity" }
        view EditText { frame 535 513 595 532 box 535 513 595 532 id 91 focusable numbermode kind 3 }
        view CheckBox { frame 605 513 695 529 id 65 title "Caustics" }
        view RadioButtonSet { frame 420 537 620 557 id 250 button "Colour" button "Map" labelwidth 60 }
        view StaticText { frame 420 563 530 577 text "Luminance" }
        view EditText { frame 535 561 595 580 box 535 561 595 580 id 73 focusable numbermode kind 3 }
        view ColorSlider { frame 600 561 710 579 id 249 range 0 1 0 steps 100 }
        view ColorButton { frame 720 561 750 581 id 74 prompt "Luminance colour" }
        view CheckBox { frame 755 561 845 577 id 75 title "From base" }
        view StaticText { frame 420 586 530 600 text "Glow" }
        view ColorButton { frame 535 584 565 604 id 77 prompt "Glow colour" }
        view RadioButtonSet { frame 575 584 725 604 id 252 button "Outer" button "Inner" labelwidth 60 }
        view StaticText { frame 420 610 530 624 text "Glow amount" }
        view EditText { frame 535 608 595 627 box 535 608 595 627 id 76 focusable numbermode kind 3 }
        view ColorSlider { frame 600 608 710 626 id 251 range 0 1 0 steps 100 }
        view StaticText { frame 420 633 530 647 text "Transmission" }
        view ColorButton { frame 535 631 565 651 id 79 prompt "Transmission colour" }
        view StaticText { frame 420 657 530 671 text "Amount" }
        view EditText { frame 535 655 595 674 box 535 655 595 674 id 78 focusable numbermode kind 3 }
        view ColorSlider { frame 600 655 710 673 id 253 range 0 1 0 steps 100 }
        view StaticText { frame 420 680 530 694 text "Alpha" }
        view EditText { frame 535 678 595 697 box 535 678 595 697 id 80 focusable numbermode kind 3 }
        view ColorSlider { frame 600 678 710 696 id 254 range 0 1 0 steps 100 }
        view StaticText { frame 420 703 530 717 text "Falloff" }
        view EditText { frame 535 701 595 720 box 535 701 595 720 id 81 focusable numbermode kind 3 }
        view ColorSlider { frame 600 701 710 719 id 255 range 0 20 0 steps 100 }
        view FWView { frame 730 655 820 721 id 121 }
        view Popup { frame 420 724 640 744 id 90 label "Translucency:" labelwidth 90 selected 0 entry "Off" entry "Surface" entry "Volume" }
        view Group { frame 420 748 720 768 id 130 title "" style 2
            view BranchItem trl0 { frame 420 748 720 768
                view StaticText { frame 424 750 716 764 text "No translucency" }
            }
            view BranchItem trl1 { frame 420 748 720 768 hidden
                view StaticText { frame 424 750 716 764 text "Surface translucency" }
            }
            view BranchItem trl2 { frame 420 748 720 768 hidden
                view StaticText { frame 424 750 716 764 text "Volume translucency" }
            }
        }
        view StaticText { frame 420 774 530 788 text "Amount" }
        view EditText { frame 535 772 595 791 box 535 772 595 791 id 82 focusable numbermode kind 3 }
        view ColorSlider { frame 600 772 710 790 id 262 range 0 1 0 steps 100 }
        view StaticText { frame 420 797 530 811 text "Thickness" }
        view EditText { frame 535 795 595 814 box 535 795 595 814 id 84 focusable numbermode kind 3 }
        view ColorSlider { frame 600 795 710 813 id 263 range 0 10 0 steps 100 }
        view ColorButton { frame 720 795 750 815 id 83 prompt "Translucency colour" }
        view ColorButton { frame 755 795 785 815 id 89 prompt "Translucency colour" }
        view StaticText { frame 420 820 530 834 text "Scatter" }
        view EditText { frame 535 818 595 837 box 535 818 595 837 id 85 focusable numbermode kind 3 }
        view ColorSlider { frame 600 818 710 836 id 265 range 0 1 0 steps 100 }
        view StaticText { frame 420 843 530 857 text "Falloff" }
        view EditText { frame 535 841 595 860 box 535 841 595 860 id 86 focusable numbermode kind 3 }
        view ColorSlider { frame 600 841 710 859 id 264 range 0 100 0 steps 100 }
        view StaticText { frame 420 866 530 880 text "Surface factor" }
        view EditText { frame 535 864 595 883 box 535 864 595 883 id 88 focusable numbermode kind 3 }
        view ColorSlider { frame 600 864 710 882 id 274 range 0 1 0 steps 100 }
        view FWView { frame 842 14 852 24 id 1 }
        view StaticText { frame 856 14 1026 28 id 131 text "Bump" }
        view FWView { frame 844 30 1026 78 id 92 }
        view PushButton { frame 844 82 900 102 id 175 title "Add" }
        view PushButton { frame 904 82 960 102 id 176 title "Delete" }
        view PushButton { frame 964 82 1026 102 id 177 title "Replace" }
        view FWView { frame 842 114 852 124 id 93 }
        view StaticText { frame 856 114 1026 128 id 133 text "Clip" }
        view FWView { frame 844 130 1026 178 id 94 }
        view PushButton { frame 844 182 900 202 id 178 title "Add" }
        view PushButton { frame 904 182 960 202 id 179 title "Delete" }
        view PushButton { frame 964 182 1026 202 id 180 title "Replace" }
        view FWView { frame 842 214 852 224 id 95 }
        view StaticText { frame 856 214 1026 228 id 135 text "Colour" }
        view FWView { frame 844 230 1026 278 id 96 }
        view PushButton { frame 844 282 900 302 id 182 title "Add" }
        view PushButton { frame 904 282 960 302 id 183 title "Delete" }
        view PushButton { frame 964 282 1026 302 id 184 title "Replace" }
        view FWView { frame 842 314 852 324 id 97 }
        view StaticText { frame 856 314 1026 328 id 138 text "Specular" }
        view FWView { frame 844 330 1026 378 id 98 }
        view PushButton { frame 844 382 900 402 id 188 title "Add" }
        view PushButton { frame 904 382 960 402 id 189 title "Delete" }
        view PushButton { frame 964 382 1026 402 id 190 title "Replace" }
        view FWView { frame 842 414 852 424 id 99 }
        view StaticText { frame 856 414 1026 428 id 140 text "Diffuse" }
        view FWView { frame 844 430 1026 478 id 100 }
        view PushButton { frame 844 482 900 502 id 196 title "Add" }
        view PushButton { frame 904 482 960 502 id 197 title "Delete" }
        view PushButton { frame 964 482 1026 502 id 198 title "Replace" }
        view FWView { frame 842 514 852 524 id 101 }
        view StaticText { frame 856 514 1026 528 id 142 text "Reflection" }
        view FWView { frame 844 530 1026 578 id 102 }
        view PushButton { frame 844 582 900 602 id 201 title "Add" }
        view PushButton { frame 904 582 960 602 id 202 title "Delete" }
        view PushButton { frame 964 582 1026 602 id 203 title "Replace" }
        view FWView { frame 842 614 852 624 id 103 }
        view StaticText { frame 856 614 1026 628 id 143 text "Reflection Texture" }
        view FWView { frame 844 630 1026 678 id 104 }
        view PushButton { frame 844 682 900 702 id 204 title "Add" }
        view PushButton { frame 904 682 960 702 id 205 title "Delete" }
        view PushButton { frame 964 682 1026 702 id 206 title "Replace" }
        view FWView { frame 842 714 852 724 id 106 }
        view StaticText { frame 856 714 1026 728 id 148 text "Displacement" }
        view FWView { frame 844 730 1026 778 id 107 }
        view PushButton { frame 844 782 900 802 id 212 title "Add" }
        view PushButton { frame 904 782 960 802 id 213 title "Delete" }
        view PushButton { frame 964 782 1026 802 id 214 title "Replace" }
        view FWView { frame 1042 14 1052 24 id 108 }
        view StaticText { frame 1056 14 1226 28 id 152 text "Transparency" }
        view FWView { frame 1044 30 1226 78 id 109 }
        view PushButton { frame 1044 82 1100 102 id 222 title "Add" }
        view PushButton { frame 1104 82 1160 102 id 223 title "Delete" }
        view PushButton { frame 1164 82 1226 102 id 224 title "Replace" }
        view FWView { frame 1042 114 1052 124 id 110 }
        view StaticText { frame 1056 114 1226 128 id 153 text "Glow" }
        view FWView { frame 1044 130 1226 178 id 111 }
        view PushButton { frame 1044 182 1100 202 id 225 title "Add" }
        view PushButton { frame 1104 182 1160 202 id 226 title "Delete" }
        view PushButton { frame 1164 182 1226 202 id 227 title "Replace" }
        view FWView { frame 1042 214 1052 224 id 115 }
        view StaticText { frame 1056 214 1226 228 id 161 text "Translucency" }
        view FWView { frame 1044 230 1226 278 id 116 }
        view PushButton { frame 1044 282 1100 302 id 240 title "Add" }
        view PushButton { frame 1104 282 1160 302 id 241 title "Delete" }
        view PushButton { frame 1164 282 1226 302 id 242 title "Replace" }
        view FWView { frame 1042 314 1052 324 id 117 }
        view StaticText { frame 1056 314 1226 328 id 162 text "Luminosity" }
        view FWView { frame 1044 330 1226 378 id 118 }
        view PushButton { frame 1044 382 1100 402 id 243 title "Add" }
        view PushButton { frame 1104 382 1160 402 id 244 title "Delete" }
        view PushButton { frame 1164 382 1226 402 id 245 title "Replace" }
        view FWView { frame 1042 414 1052 424 id 119 }
        view StaticText { frame 1056 414 1226 428 id 163 text "Reflectivity" }
        view FWView { frame 1044 430 1226 478 id 120 }
        view PushButton { frame 1044 482 1100 502 id 246 title "Add" }
        view PushButton { frame 1104 482 1160 502 id 247 title "Delete" }
        view PushButton { frame 1164 482 1226 502 id 248 title "Replace" }
        view FWView { frame 1042 514 1052 524 id 122 }
        view StaticText { frame 1056 514 1226 528 id 168 text "Specular Colour" }
        view FWView { frame 1044 530 1226 578 id 123 }
        view PushButton { frame 1044 582 1100 602 id 256 title "Add" }
        view PushButton { frame 1104 582 1160 602 id 257 title "Delete" }
        view PushButton { frame 1164 582 1226 602 id 258 title "Replace" }
        view FWView { frame 1042 614 1052 624 id 124 }
        view StaticText { frame 1056 614 1226 628 id 169 text "Roughness" }
        view FWView { frame 1044 630 1226 678 id 125 }
        view PushButton { frame 1044 682 1100 702 id 259 title "Add" }
        view PushButton { frame 1104 682 1160 702 id 260 title "Delete" }
        view PushButton { frame 1164 682 1226 702 id 261 title "Replace" }
        view FWView { frame 10 897 75 962 id 128 }
        view FWView { frame 7 894 78 965 id 127 }
        view StaticText { frame 90 899 160 913 text "Maps" }
        view StaticText { frame 160 899 280 913 id 333 text "" }
        view StaticText { frame 90 915 160 929 text "Memory" }
        view StaticText { frame 160 915 280 929 id 334 text "" }
        view StaticText { frame 90 931 160 945 text "Shaders" }
        view StaticText { frame 160 931 280 945 id 335 text "" }
        view StaticText { frame 90 947 160 961 text "Cache" }
        view StaticText { frame 160 947 280 961 id 336 text "" }
        view StaticText { frame 90 963 160 977 text "Total" }
        view StaticText { frame 160 963 280 977 id 337 text "" }
        view PushButton { frame 290 897 370 917 id 266 title "Load..." }
        view PushButton { frame 375 897 455 917 id 267 title "Save..." }
        view Group { frame 290 923 710 949 id 129 title "" style 2
            view BranchItem owner0 { frame 290 923 710 949
            }
            view BranchItem owner1 { frame 290 923 710 949 hidden
                view PushButton { frame 294 926 428 946 id 268 title "New linked material" }
            }
            view BranchItem owner2 { frame 290 923 710 949 hidden
                view PushButton { frame 294 926 428 946 id 269 title "To linked groups" }
                view PushButton { frame 434 926 568 946 id 270 title "To groups, values" }
            }
            view BranchItem owner3 { frame 290 923 710 949 hidden
                view PushButton { frame 294 926 428 946 id 271 title "New linked material" }
                view PushButton { frame 434 926 568 946 id 272 title "From material" }
                view PushButton { frame 574 926 708 946 id 273 title "To material" }
            }
        }
        view FWView { frame 720 897 1010 967 id 126 }
        view FWView { frame 0 0 1240 4 id 174 }
        view StaticText { frame 720 971 730 985 id 200 text "" }
        view StaticText { frame 740 971 750 985 id 221 text "" }
    }
}

# The material box's menu: how the swatch is shown.
resource 'FMNU' 3001 {
    stnd "Ball" command 1    # 1
    stnd "Ball on a checker" command 2    # 2
    stnd "Flat swatch" command 3    # 3
    sept    # 4
    stnd "Background Colour..." command 5    # 5
}
