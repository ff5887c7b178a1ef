# The layout window's tool strip and the path window's view: pop-ups, help
# texts, the curve-kind table and the tool icons (art/make_timeline_art.py).

resource 'STR#' 25605 {    # help of the layout window's tool buttons
    "Order of the element rows"              # 1
    "Time markers"                           # 2
    "Snapping of times: free, frames or keys"  # 3
    "What the element rows show"             # 4
    "Show, hide and open rows"               # 5
    "Row height and cell width"              # 6
    "Set, adjust or vary the selected values"  # 7
    "Delete or keep keys in the time range"  # 8
    "Fit, reduce or repeat keys in the time range"  # 9
    "Render range"                           # 10
    "Labels of the selected elements"        # 11
    "Refresh the selected sounds"            # 12
    "Select"                                 # 13
    "Move"                                   # 14
    "Rotate"                                 # 15
    "Scale"                                  # 16
    "Link to a parent"                       # 17
    "Unlink"                                 # 18
    "Zoom"                                   # 19
    "Hand: scroll"                           # 20
    "Camera"                                 # 21
    "Fit the view to the selection"          # 22 shown by button 24
    "Light"                                  # 23 shown by button 22
    "Aim at"                                 # 24 shown by button 23
    "Bone chain"                             # 25
    "Pick a target"                          # 26
}

resource 'STR#' 25604 {    # help of the path window's tool strip
    "New folder in the channel list"          # 1 button 1
    "Add the selected elements' channels"     # 2 button 4
    "Editing mode of the curve area"          # 3 button 2
    "Commands of the channel list"            # 4 button 3
    "Colours of the curves"                   # 5
    "What the curve area shows"               # 6
    "Grid of the curve area"                  # 7
    "Key commands"                            # 8
    "Curve commands"                          # 9
    "Tangent commands"                        # 10
    "Show the grid"                           # 11 toggle 1
    "Show the time ruler"                     # 12
    "Show the value strip"                    # 13
    "Show the tangents"                       # 14
    "Show the keys' values"                   # 15
    "Show the other curves faded"             # 16
    "Show the current time"                   # 17
    "Show the time markers"                   # 18
    "Snap keys to frames"                     # 19
}

resource 'STR#' 25106 {
    ""                                        # 1
    "New value of the light's ^0:"            # 2 the prompt of a light or lighting stage channel
    "New value of the camera's ^0:"           # 3 the prompt of a camera channel
    "" "" "" "" "" "" "" "" "" "" "" ""        # 4-15
    "" "" "" "" "" "" "" "" "" "" "" ""        # 16-27
    "" "" "" "" "" ""                         # 28-33
    "Background colour of the material swatch:"  # 34 the prompt of the material box's background
    "" "" "" "" ""                            # 35-39
    "" "" "" "" "" "" "" "" "" "" "" ""        # 40-51
    "Colour of the channel's curve:"          # 52 the prompt of a channel's colour swatch
    "" "" ""                                  # 53-55
    "Background colour of the preview:"       # 56 the texture dialog's preview
}

# A path window row's label: a speed curve's mark, the channel (^0) and
# its element (^1), a folder (^1) before what it holds (^0), and the
# display scale in percent (^1).
resource 'STR#' 25121 {
    "^0 (speed)"                              # 1
    "^1: ^0"                                  # 2
    "" "" "" "" "" "" "" ""                   # 3-10
    "^1 / ^0"                                 # 11
    "^0  ^1%"                                 # 12
}

resource 'STR#' 30010 {
    "^0 s"                                    # 1 a key label's time
    "^0"                                      # 2 its value
    "Folder "                                 # 3 an unnamed folder of the path window, then its number
}

resource 'FMNU' 524 {    # what the third column shows
    stnd "Time Bar"               # 1
    stnd "Frame Values"           # 2 sheet A
    stnd "Frame Keys"             # 3 sheet C
    stnd "Key Values"             # 4 sheet B
}

resource 'FMNU' 235 {    # render range
    stnd "Whole Animation"        # 1
    stnd "Render Range"           # 2
    stnd "Time Selection"         # 3
}

resource 'FMNU' 231 {    # hide the rows of every element of a kind
    stnd "Cameras"
    stnd "Lights"
    stnd "Groups"
    stnd "Effectors"
    stnd "Sounds"
    stnd "Worlds"
    stnd "Materials"
    stnd "Model Files"
    stnd "IK Handles"
    stnd "Lighting Stages"
    stnd "Smoke"
    stnd "Forces"
}

resource 'FMNU' 232 {    # show the rows of every element of a kind
    stnd "Cameras"
    stnd "Lights"
    stnd "Groups"
    stnd "Effectors"
    stnd "Sounds"
    stnd "Worlds"
    stnd "Materials"
    stnd "Model Files"
    stnd "IK Handles"
    stnd "Lighting Stages"
    stnd "Smoke"
    stnd "Forces"
}

resource 'FMNU' 527 {    # rows
    stnd "Open All Rows"                # 1
    stnd "Open Selected Rows"           # 2
    sept                                # 3
    stnd "Open Animated Rows"           # 4
    stnd "Open Selected Animated Rows"  # 5
    sept                                # 6
    stnd "Expand All Rows"              # 7
    stnd "Expand Selected Rows"         # 8
    sept                                # 9
    stnd "Close All Rows"               # 10
    stnd "Close Selected Rows"          # 11
    sept                                # 12
    stnd "Hide Children of Selected"    # 13
    sept                                # 14
    stnd "Hide Selected Rows"           # 15
    stnd "Hide Unselected Rows"         # 16
    subm "Hide Kind" menu 231           # 17
    subm "Show Kind" menu 232           # 18
    stnd "Show Selected Rows"           # 19
    stnd "Show Unselected Rows"         # 20
}

resource 'FMNU' 528 {
    stnd "Cell Size..."           # 1
}

resource 'FMNU' 531 {    # values of the selected cells
    stnd "Set Values"             # 1
    stnd "Set Values To..."       # 2
    sept                          # 3
    stnd "Adjust Values"          # 4
    stnd "Multiply Values..."     # 5
    stnd "Add to Values..."       # 6
    stnd "Randomise..."           # 7
    stnd "Jolt..."                # 8
    stnd "Spring..."              # 9
}

resource 'FMNU' 532 {    # repeat the selected cells over the rest of the rows
    stnd "Repeat"                 # 1
    stnd "Mirror"                 # 2
    stnd "Continue"               # 3
    sept                          # 4
    stnd "Repeat Changed Curves"  # 5
    stnd "Mirror Changed Curves"  # 6
    stnd "Continue Changed Curves"  # 7
}

resource 'FMNU' 533 {
    stnd "Interpolate Linear"     # 1
    stnd "Interpolate Smooth"     # 2
}

resource 'FMNU' 541 {    # labels; items 4-22 take the label names
    stnd "Label Names..."         # 1
    sept                          # 2
    stnd "No Label"               # 3
    stnd "Label 1"
    stnd "Label 2"
    stnd "Label 3"
    stnd "Label 4"
    stnd "Label 5"
    stnd "Label 6"
    stnd "Label 7"
    stnd "Label 8"
    stnd "Label 9"
    stnd "Label 10"
    stnd "Label 11"
    stnd "Label 12"
    stnd "Label 13"
    stnd "Label 14"
    stnd "Label 15"
    stnd "Label 16"
    stnd "Label 17"
    stnd "Label 18"
    stnd "Label 19"
}

resource 'FMNU' 502 {    # curve kinds of scalar and colour channels
    stnd "Linear"
    stnd "Smooth"
    stnd "Tension, Continuity, Bias"
    stnd "Bezier"
    stnd "Step"
}

resource 'FMNU' 503 {    # curve kinds of three-component channels
    stnd "Linear"
    stnd "Smooth"
    stnd "Tension, Continuity, Bias"
    stnd "Bezier"
    stnd "Step"
    stnd "Path"
}

resource 'FMNU' 558 {    # the curve area's editing mode
    stnd "Keys"                   # 1
    stnd "Draw Curve"             # 2
    stnd "Scale Curve"            # 3
}

# The curve kinds of three-component channels in the order of menu 503.
resource 'TABL' 1011 {
    default 0
    entries 0 1 2 3 4 7
}

resource 'cicn' 263 { png "art/tool_263.png" }
resource 'cicn' 264 { png "art/tool_264.png" }
resource 'cicn' 265 { png "art/tool_265.png" }
resource 'cicn' 266 { png "art/tool_266.png" }
resource 'cicn' 267 { png "art/tool_267.png" }
resource 'cicn' 268 { png "art/tool_268.png" }
resource 'cicn' 269 { png "art/tool_269.png" }
resource 'cicn' 270 { png "art/tool_270.png" }
resource 'cicn' 271 { png "art/tool_271.png" }
resource 'cicn' 272 { png "art/tool_272.png" }
resource 'cicn' 273 { png "art/tool_273.png" }
resource 'cicn' 274 { png "art/tool_274.png" }
resource 'cicn' 275 { png "art/tool_275.png" }
resource 'cicn' 276 { png "art/tool_276.png" }
resource 'cicn' 277 { png "art/tool_277.png" }
resource 'cicn' 278 { png "art/tool_278.png" }
resource 'cicn' 279 { png "art/tool_279.png" }
resource 'cicn' 280 { png "art/tool_280.png" }
resource 'cicn' 281 { png "art/tool_281.png" }
resource 'cicn' 282 { png "art/tool_282.png" }
resource 'cicn' 283 { png "art/tool_283.png" }
resource 'cicn' 284 { png "art/tool_284.png" }
resource 'cicn' 285 { png "art/tool_285.png" }
resource 'cicn' 286 { png "art/tool_286.png" }
resource 'cicn' 287 { png "art/tool_287.png" }
resource 'cicn' 288 { png "art/tool_288.png" }
resource 'cicn' 340 { png "art/tool_340.png" }
resource 'cicn' 341 { png "art/tool_341.png" }
resource 'cicn' 610 { png "art/tool_610.png" }
resource 'cicn' 611 { png "art/tool_611.png" }
resource 'cicn' 612 { png "art/tool_612.png" }
resource 'cicn' 613 { png "art/tool_613.png" }
resource 'cicn' 614 { png "art/tool_614.png" }
resource 'cicn' 615 { png "art/tool_615.png" }
resource 'cicn' 616 { png "art/tool_616.png" }
resource 'cicn' 617 { png "art/tool_617.png" }
resource 'cicn' 618 { png "art/tool_618.png" }
resource 'cicn' 619 { png "art/tool_619.png" }
resource 'cicn' 620 { png "art/tool_620.png" }
resource 'cicn' 621 { png "art/tool_621.png" }
resource 'cicn' 622 { png "art/tool_622.png" }
resource 'cicn' 623 { png "art/tool_623.png" }
resource 'cicn' 624 { png "art/tool_624.png" }
resource 'cicn' 625 { png "art/tool_625.png" }
resource 'cicn' 626 { png "art/tool_626.png" }
resource 'cicn' 627 { png "art/tool_627.png" }
resource 'cicn' 628 { png "art/tool_628.png" }
resource 'cicn' 629 { png "art/tool_629.png" }
resource 'cicn' 630 { png "art/tool_630.png" }
resource 'cicn' 631 { png "art/tool_631.png" }
resource 'cicn' 632 { png "art/tool_632.png" }
resource 'cicn' 633 { png "art/tool_633.png" }
resource 'cicn' 634 { png "art/tool_634.png" }
resource 'cicn' 635 { png "art/tool_635.png" }
resource 'cicn' 700 { png "art/tool_700.png" }
resource 'cicn' 701 { png "art/tool_701.png" }
resource 'cicn' 702 { png "art/tool_702.png" }
resource 'cicn' 703 { png "art/tool_703.png" }
resource 'cicn' 704 { png "art/tool_704.png" }
resource 'cicn' 705 { png "art/tool_705.png" }
resource 'cicn' 706 { png "art/tool_706.png" }
resource 'cicn' 707 { png "art/tool_707.png" }
resource 'cicn' 708 { png "art/tool_708.png" }
resource 'cicn' 709 { png "art/tool_709.png" }
resource 'cicn' 710 { png "art/tool_710.png" }
resource 'cicn' 800 { png "art/tool_800.png" }
resource 'cicn' 801 { png "art/tool_801.png" }
resource 'cicn' 802 { png "art/tool_802.png" }
resource 'cicn' 803 { png "art/tool_803.png" }
resource 'cicn' 804 { png "art/tool_804.png" }
resource 'cicn' 805 { png "art/tool_805.png" }
resource 'cicn' 806 { png "art/tool_806.png" }
resource 'cicn' 807 { png "art/tool_807.png" }
resource 'cicn' 808 { png "art/tool_808.png" }
resource 'cicn' 809 { png "art/tool_809.png" }
resource 'cicn' 810 { png "art/tool_810.png" }
resource 'cicn' 811 { png "art/tool_811.png" }
resource 'cicn' 812 { png "art/tool_812.png" }
resource 'cicn' 813 { png "art/tool_813.png" }
resource 'cicn' 814 { png "art/tool_814.png" }
resource 'cicn' 815 { png "art/tool_815.png" }
resource 'cicn' 816 { png "art/tool_816.png" }
resource 'cicn' 817 { png "art/tool_817.png" }
