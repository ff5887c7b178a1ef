# The texture dialog (layout 404): one map record of an element.  The
# preview views 96, 97, 104 and 106 are drawn by the program; views 105,
# 108 and 109 stand where the preview's buttons go.  Groups with pages:
# 1 alignment, 93 projection popups, 94 sizes by projection, 98 the image
# sequence, 100 the colour panel (0 plain, 1 typed, 2 shader, 3 group map
# entry), 101 and 102 the channel use, 103 the advanced pages, 117 frames.
resource 'WINT' 404 {
    view ParentWindow {
        frame 0 0 760 660
        view FWView { frame 12 12 252 252 id 106 }
        view FWView { frame 12 256 252 280 id 104 }
        view FWView { frame 12 284 72 344 id 96 }
        view FWView { frame 80 284 140 344 id 97 }
        view FWView { frame 148 284 172 308 id 105 }
        view FWView { frame 176 284 200 308 id 108 }
        view FWView { frame 204 284 228 308 id 109 }
        view PushButton { frame 12 352 132 372 id 127 title "Image..." }
        view FWView { frame 12 376 252 440 id 95 }
        view StaticText { frame 16 380 248 396 id 135 text "" }
        view StaticText { frame 16 400 248 416 id 136 text "" }
        view StaticText { frame 16 420 248 436 id 137 text "" }
        view EditText { frame 12 448 130 467 id 35 focusable box 72 448 130 467 label "Left:" numbermode kind 1 }
        view EditText { frame 134 448 252 467 id 36 focusable box 194 448 252 467 label "Right:" numbermode kind 1 }
        view EditText { frame 12 472 130 491 id 37 focusable box 72 472 130 491 label "Top:" numbermode kind 1 }
        view EditText { frame 134 472 252 491 id 38 focusable box 194 472 252 491 label "Bottom:" numbermode kind 1 }
        view EditText { frame 12 496 130 515 id 44 focusable box 72 496 130 515 label "Start:" numbermode kind 1 }
        view Group { frame 12 520 252 648 id 98 title "Sequence" style 2
            view BranchItem sequence { frame 12 520 252 648
                view Popup { frame 16 540 248 560 id 40 label "Loop:" labelwidth 60 selected 0 entry "Once" entry "Loop" entry "Ping-pong" }
                view EditText { frame 16 564 128 583 id 41 focusable box 76 564 128 583 label "First:" numbermode kind 1 }
                view EditText { frame 132 564 244 583 id 42 focusable box 192 564 244 583 label "Limit:" numbermode kind 1 }
                view EditText { frame 16 588 128 607 id 43 focusable box 76 588 128 607 label "Rate:" numbermode kind 1 }
                view Popup { frame 132 588 248 608 id 39 label "" labelwidth 0 selected 0 entry "By time" entry "By channel" }
                view Group { frame 16 612 248 644 id 117 title "" style 2
                    view BranchItem byTime { frame 16 612 248 644
                        view StaticText { frame 20 616 244 632 text "Frames follow the scene time" }
                    }
                    view BranchItem byChannel { frame 16 612 248 644 hidden
                        view EditText { frame 20 616 170 635 id 45 focusable box 80 616 170 635 label "Frame:" numbermode kind 1 }
                    }
                }
            }
        }
        view Group { frame 264 12 508 36 id 93 title "" style 2
            view BranchItem noProjection { frame 264 12 508 36
            }
            view BranchItem projection { frame 264 12 508 36 hidden
                view Popup { frame 264 12 504 32 id 9 label "Projection:" labelwidth 90 selected 0 entry "Flat" entry "Cylinder" entry "Sphere" entry "Cubic" }
            }
            view BranchItem reflection { frame 264 12 508 36 hidden
                view Popup { frame 264 12 504 32 id 10 label "Projection:" labelwidth 90 selected 0 entry "Flat" entry "Cylinder" entry "Sphere" entry "Cubic" entry "Angle 1" entry "Angle 2" entry "Angle 3" }
            }
        }
        view Popup { frame 512 12 748 32 id 92 label "Reference:" labelwidth 80 selected 0 entry "Own geometry" entry "Reference geometry" entry "Follows the owner" }
        view Popup { frame 264 40 504 60 id 8 label "Position:" labelwidth 90 selected 0 entry "One channel" entry "Three channels" }
        view EditText { frame 264 64 414 83 id 5 focusable box 324 64 414 83 label "X:" numbermode kind 3 }
        view EditText { frame 420 64 570 83 id 6 focusable box 480 64 570 83 label "Y:" numbermode kind 3 }
        view EditText { frame 576 64 726 83 id 7 focusable box 636 64 726 83 label "Z:" numbermode kind 3 }
        view EditText { frame 264 88 414 107 id 2 focusable box 324 88 414 107 label "Rot X:" numbermode kind 3 }
        view EditText { frame 420 88 570 107 id 3 focusable box 480 88 570 107 label "Rot Y:" numbermode kind 3 }
        view EditText { frame 576 88 726 107 id 4 focusable box 636 88 726 107 label "Rot Z:" numbermode kind 3 }
        view Group { frame 264 112 748 132 id 1 title "" style 2
            view BranchItem unaligned { frame 264 112 748 132
                view StaticText { frame 268 114 500 130 text "Placed by hand" }
            }
            view BranchItem aligned { frame 264 112 748 132 hidden
                view StaticText { frame 268 114 500 130 text "Aligned to the owner" }
            }
        }
        view RadioButtonSet { frame 264 136 364 276 id 126 button "Automatic" button "Front" button "Back" button "Left" button "Right" button "Top" button "Bottom" button "Side" button "Depth" button "Custom" labelwidth 0 }
        view PushButton { frame 372 136 472 156 id 134 title "Fit" }
        view CheckBox { frame 372 160 532 176 id 87 title "Shared rotation" }
        view PushButton { frame 540 160 640 180 id 133 title "Unshare" }
        view PushButton { frame 540 136 640 156 id 132 title "HDR..." }
        view Group { frame 372 184 748 280 id 94 title "Size" style 2
            view BranchItem none { frame 372 184 748 280
            }
            view BranchItem flat { frame 372 184 748 280 hidden
                view EditText { frame 376 204 496 223 id 13 focusable box 436 204 496 223 label "Width:" numbermode kind 3 }
                view EditText { frame 500 204 620 223 id 14 focusable box 560 204 620 223 label "Height:" numbermode kind 3 }
                view EditText { frame 624 204 744 223 id 15 focusable box 684 204 744 223 label "Depth:" numbermode kind 3 }
                view Popup { frame 376 228 526 248 id 16 label "Lock:" labelwidth 50 selected 0 entry "XY" entry "Locked" }
                view Popup { frame 530 228 740 248 id 17 label "Fit:" labelwidth 40 selected 0 entry "Stretch" entry "Fit width" entry "Fit height" }
            }
            view BranchItem cylinder { frame 372 184 748 280 hidden
                view EditText { frame 376 204 496 223 id 18 focusable box 436 204 496 223 label "Radius:" numbermode kind 3 }
                view EditText { frame 500 204 620 223 id 19 focusable box 560 204 620 223 label "Angle:" numbermode kind 3 }
                view EditText { frame 624 204 744 223 id 20 focusable box 684 204 744 223 label "Height:" numbermode kind 3 }
            }
            view BranchItem sphere { frame 372 184 748 280 hidden
                view EditText { frame 376 204 496 223 id 24 focusable box 436 204 496 223 label "Radius:" numbermode kind 3 }
                view EditText { frame 500 204 620 223 id 21 focusable box 560 204 620 223 label "Long.:" numbermode kind 3 }
                view EditText { frame 624 204 744 223 id 22 focusable box 684 204 744 223 label "Lat.:" numbermode kind 3 }
                view EditText { frame 376 228 496 247 id 23 focusable box 436 228 496 247 label "Turn:" numbermode kind 3 }
            }
            view BranchItem cubic { frame 372 184 748 280 hidden
                view EditText { frame 376 204 496 223 id 25 focusable box 436 204 496 223 label "X:" numbermode kind 3 }
                view EditText { frame 500 204 620 223 id 26 focusable box 560 204 620 223 label "Y:" numbermode kind 3 }
                view EditText { frame 624 204 744 223 id 27 focusable box 684 204 744 223 label "Z:" numbermode kind 3 }
                view Popup { frame 376 228 526 248 id 28 label "Lock:" labelwidth 50 selected 0 entry "XY" entry "Locked" }
            }
            view BranchItem cubicReflection { frame 372 184 748 280 hidden
                view EditText { frame 376 204 536 223 id 29 focusable box 436 204 536 223 label "Width:" numbermode kind 1 }
            }
            view BranchItem shader { frame 372 184 748 280 hidden
                view EditText { frame 376 204 496 223 id 30 focusable box 436 204 496 223 label "X:" numbermode kind 3 }
                view EditText { frame 500 204 620 223 id 31 focusable box 560 204 620 223 label "Y:" numbermode kind 3 }
                view EditText { frame 624 204 744 223 id 32 focusable box 684 204 744 223 label "Z:" numbermode kind 3 }
                view Popup { frame 376 228 526 248 id 33 label "Lock:" labelwidth 50 selected 0 entry "XY" entry "Locked" }
            }
            view BranchItem angle { frame 372 184 748 280 hidden
                view EditText { frame 376 204 536 223 id 34 focusable box 436 204 536 223 label "Angle:" numbermode kind 1 }
            }
        }
        view Popup { frame 264 284 504 304 id 12 label "Repeat across:" labelwidth 110 selected 0 entry "Once" entry "Repeat" entry "Mirror" entry "Clamp" }
        view Popup { frame 512 284 748 304 id 11 label "Repeat down:" labelwidth 100 selected 0 entry "Once" entry "Repeat" entry "Mirror" entry "Clamp" }
        view EditText { frame 264 308 414 327 id 48 focusable box 324 308 414 327 label "Opacity:" numbermode kind 1 }
        view ColorSlider { frame 420 308 620 326 id 128 range 0 1 1 steps 100 }
        view EditText { frame 264 332 414 351 id 46 focusable box 324 332 414 351 label "Mip value:" numbermode kind 3 }
        view EditText { frame 420 332 570 351 id 47 focusable box 480 332 570 351 label "Mip count:" numbermode kind 1 }
        view CheckBox { frame 576 332 726 348 id 73 title "Mip-map" }
        view CheckBox { frame 264 356 414 372 id 49 title "Filter" }
        view CheckBox { frame 420 356 570 372 id 50 title "Cube faces" }
        view CheckBox { frame 576 356 726 372 id 51 title "Anti-alias" }
        view CheckBox { frame 264 380 414 396 id 52 title "Smooth" }
        view EditText { frame 264 404 414 423 id 74 focusable box 324 404 414 423 label "Falloff X:" numbermode kind 1 }
        view EditText { frame 420 404 570 423 id 75 focusable box 480 404 570 423 label "Y:" numbermode kind 1 }
        view EditText { frame 576 404 726 423 id 76 focusable box 636 404 726 423 label "Z:" numbermode kind 1 }
        view Group { frame 264 428 748 508 id 100 title "Colour" style 2
            view BranchItem plain { frame 264 428 748 508
                view Popup { frame 268 448 468 468 id 55 label "Multiply:" labelwidth 70 selected 0 entry "Off" entry "Level 1" entry "Level 2" entry "Level 3" entry "Level 4" entry "Level 5" entry "Level 6" entry "Level 7" entry "Level 8" entry "Level 9" entry "Level 10" entry "Level 11" entry "Level 12" entry "Level 13" entry "Level 14" entry "Level 15" entry "Level 16" }
                view CheckBox { frame 476 448 606 464 id 53 title "Alpha to black" }
                view CheckBox { frame 612 448 742 464 id 56 title "Invert" }
                view CheckBox { frame 268 476 368 492 id 54 title "Negative" }
                view Group { frame 510 476 740 496 id 101 title "" style 2
                    view BranchItem rgb { frame 510 476 740 496
                        view StaticText { frame 514 478 736 494 text "Colour and alpha" }
                    }
                    view BranchItem alpha { frame 510 476 740 496 hidden
                        view StaticText { frame 514 478 736 494 text "Alpha" }
                    }
                    view BranchItem colour { frame 510 476 740 496 hidden
                        view StaticText { frame 514 478 736 494 text "Colour" }
                    }
                }
            }
            view BranchItem typed { frame 264 428 748 508 hidden
                view Popup { frame 268 448 468 468 id 59 label "Multiply:" labelwidth 70 selected 0 entry "Off" entry "Level 1" entry "Level 2" entry "Level 3" entry "Level 4" entry "Level 5" entry "Level 6" entry "Level 7" entry "Level 8" entry "Level 9" entry "Level 10" entry "Level 11" entry "Level 12" entry "Level 13" entry "Level 14" entry "Level 15" entry "Level 16" }
                view CheckBox { frame 476 448 606 464 id 57 title "Alpha to black" }
                view CheckBox { frame 612 448 742 464 id 60 title "Invert" }
                view CheckBox { frame 268 476 368 492 id 58 title "Negative" }
                view Group { frame 510 476 740 496 id 102 title "" style 2
                    view BranchItem rgb2 { frame 510 476 740 496
                        view StaticText { frame 514 478 736 494 text "Colour and alpha" }
                    }
                    view BranchItem alpha2 { frame 510 476 740 496 hidden
                        view StaticText { frame 514 478 736 494 text "Alpha" }
                    }
                    view BranchItem colour2 { frame 510 476 740 496 hidden
                        view StaticText { frame 514 478 736 494 text "Colour" }
                    }
                }
            }
            view BranchItem shader2 { frame 264 428 748 508 hidden
                view Popup { frame 268 448 468 468 id 64 label "Multiply:" labelwidth 70 selected 0 entry "Off" entry "Level 1" entry "Level 2" entry "Level 3" entry "Level 4" entry "Level 5" entry "Level 6" entry "Level 7" entry "Level 8" entry "Level 9" entry "Level 10" entry "Level 11" entry "Level 12" entry "Level 13" entry "Level 14" entry "Level 15" entry "Level 16" }
                view CheckBox { frame 476 448 606 464 id 63 title "Alpha to black" }
                view CheckBox { frame 612 448 742 464 id 62 title "Invert" }
                view Popup { frame 268 476 468 496 id 70 label "Multiply:" labelwidth 70 selected 0 entry "Off" entry "Level 1" entry "Level 2" entry "Level 3" entry "Level 4" entry "Level 5" entry "Level 6" entry "Level 7" entry "Level 8" entry "Level 9" entry "Level 10" entry "Level 11" entry "Level 12" entry "Level 13" entry "Level 14" entry "Level 15" entry "Level 16" }
                view CheckBox { frame 476 476 606 492 id 68 title "Alpha to black" }
                view CheckBox { frame 612 476 742 492 id 69 title "Invert" }
            }
            view BranchItem entry { frame 264 428 748 508 hidden
                view Popup { frame 268 448 468 468 id 66 label "Multiply:" labelwidth 70 selected 0 entry "Off" entry "Level 1" entry "Level 2" entry "Level 3" entry "Level 4" entry "Level 5" entry "Level 6" entry "Level 7" entry "Level 8" entry "Level 9" entry "Level 10" entry "Level 11" entry "Level 12" entry "Level 13" entry "Level 14" entry "Level 15" entry "Level 16" }
                view CheckBox { frame 476 448 606 464 id 65 title "Alpha to black" }
                view CheckBox { frame 612 448 742 464 id 67 title "Invert" }
                view Popup { frame 268 476 468 496 id 61 label "Multiply:" labelwidth 70 selected 0 entry "Off" entry "Level 1" entry "Level 2" entry "Level 3" entry "Level 4" entry "Level 5" entry "Level 6" entry "Level 7" entry "Level 8" entry "Level 9" entry "Level 10" entry "Level 11" entry "Level 12" entry "Level 13" entry "Level 14" entry "Level 15" entry "Level 16" }
                view CheckBox { frame 476 476 606 492 id 71 title "Alpha to black" }
            }
        }
        view Popup { frame 264 512 504 532 id 72 label "Channel:" labelwidth 70 selected 0 entry "Alpha" entry "Colour" entry "Colour and alpha" }
        view RadioButtonSet { frame 512 512 612 540 id 129 button "Add" button "Blend" labelwidth 0 }
        view RadioButtonSet { frame 620 512 720 540 id 130 button "Add" button "Blend" labelwidth 0 }
        view FWView { frame 264 544 504 560 id 125 }
        view StaticText { frame 264 544 504 560 id 123 text "Camera image" }
        view EditText { frame 264 564 414 583 id 84 focusable box 324 564 414 583 label "Pixels:" numbermode kind 1 }
        view CheckBox { frame 420 564 570 580 id 85 title "Render the image" }
        view CheckBox { frame 576 564 726 580 id 86 title "Keep it" }
        view Group { frame 264 588 504 652 id 124 title "Edges" style 1
            view BranchItem edges { frame 264 588 504 652
                view Popup { frame 268 600 384 620 id 88 label "" labelwidth 0 selected 0 entry "Plain" entry "Wrap" entry "Blend" }
                view Popup { frame 388 600 500 620 id 89 label "" labelwidth 0 selected 0 entry "Sharp" entry "Soft" }
                view Popup { frame 268 624 384 644 id 90 label "" labelwidth 0 selected 0 entry "None" entry "Near" entry "Far" }
                view CheckBox { frame 388 626 498 642 id 91 title "Both sides" }
            }
        }
        view Group { frame 512 588 748 652 id 103 title "" style 2
            view BranchItem nothing { frame 512 588 748 652
            }
            view BranchItem bump { frame 512 588 748 652 hidden
                view EditText { frame 516 592 626 611 id 77 focusable box 576 592 626 611 label "Bump:" numbermode kind 3 }
                view CheckBox { frame 630 592 740 608 id 78 title "Normal map" }
                view EditText { frame 516 614 626 633 id 79 focusable box 576 614 626 633 label "Scale:" numbermode kind 3 }
                view EditText { frame 630 614 740 633 id 80 focusable box 690 614 740 633 label "Offset:" numbermode kind 3 }
                view EditText { frame 516 634 626 653 id 81 focusable box 576 634 626 653 label "Colour:" numbermode kind 1 }
            }
            view BranchItem displace { frame 512 588 748 652 hidden
                view EditText { frame 516 592 626 611 id 82 focusable box 576 592 626 611 label "Bump:" numbermode kind 3 }
                view EditText { frame 630 592 740 611 id 83 focusable box 690 592 740 611 label "Scale:" numbermode kind 3 }
            }
            view BranchItem shaderSettings { frame 512 588 748 652 hidden
                view PushButton { frame 516 596 656 616 id 131 title "Shader settings..." }
            }
        }
    }
}

# The warning before a group map leaves its own geometry for the group's
# reference geometry; check box 2 stops it for the rest of the session.
resource 'WINT' 3014 {
    view ParentWindow {
        frame 0 0 380 130
        view StaticText { frame 12 12 368 60 text "The group has no reference geometry of its own: the map is placed on the group's reference geometry instead." }
        view CheckBox { frame 12 68 300 84 id 2 title "Do not warn again" unchecked }
        view OKButton { frame 292 96 368 120 id 1 default title "OK" }
    }
}

# The preview's tool bar: handles, faces, align, placement, the map menu.
resource 'cicn' 2540 { png "art/texture_tool_2540.png" }
resource 'cicn' 2541 { png "art/texture_tool_2541.png" }
resource 'cicn' 2550 { png "art/texture_tool_2550.png" }
resource 'cicn' 2560 { png "art/texture_tool_2560.png" }
resource 'cicn' 2561 { png "art/texture_tool_2561.png" }
resource 'cicn' 2570 { png "art/texture_tool_2570.png" }
resource 'cicn' 2571 { png "art/texture_tool_2571.png" }
resource 'cicn' 2580 { png "art/texture_tool_2580.png" }

# Tool tips of the preview's buttons and tool bar.
resource 'STR#' 25602 {
    "Choose the view"  # 1
    "Zoom by dragging; with Alt, fit the view"  # 2
    "Display options"  # 3
    "Drag the map's handles"  # 4
    "Select faces; with Alt, choose the background colour"  # 5
    "Fit the map to the selected faces; with Alt, choose how"  # 6
    "Place the map on a face"  # 7
    "Open the owner's dialog"  # 8
    "Show another map of the owner; with Alt, the owner's dialog"  # 9
}

# The display menu's own item.
resource 'STR#' 25208 {
    "Face Normals"  # 1
}

# How a map is fitted to the selected faces (tool bar, align with Alt).
resource 'FMNU' 213 {
    stnd "Along the Faces"             # 1
    stnd "Across the Faces"            # 2
    stnd "Half Turned"                 # 3
    stnd "Reversed"                    # 4
}

# The owner's maps, filled in when shown; the placeholder goes.
resource 'FMNU' 215 {
    stnd "No Maps"                     # 1
}
