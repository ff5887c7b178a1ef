# The path window's header menus: what the graph shows (551), the envelope
# files (553), the reference curve (556), the whole-curve commands (557) and
# the key commands (559) with the interpolation (560, by 'TABL' 1010) and
# the extrapolation before (561) and after (562) the keys.
resource 'FMNU' 551 {
    stnd "Grid"                   # 1 option bit 0
    stnd "Rulers"                 # 2 bit 1
    stnd "Other Curves"           # 3 bit 8
    stnd "Velocity"               # 4 bit 3
    stnd "Acceleration"           # 5 bit 4
    stnd "Reference Curve"        # 6 bit 2
    stnd "Time Lines"             # 7 bit 7
    stnd "Time Selection"         # 8 bit 5
    stnd "Value Selection"        # 9 bit 6
}

resource 'FMNU' 553 {
    stnd "Load Envelope..."             # 1 replacing the curves
    stnd "Insert Envelope..."           # 2 at the time selection
    sept                                # 3
    stnd "Save Envelope..."             # 4 the edited curve
    stnd "Save Selection as Envelope..."  # 5 its part inside the time selection
}

resource 'FMNU' 556 {
    stnd "Set Reference"      # 1
    stnd "Revert to Reference"  # 2
}

resource 'FMNU' 557 {
    stnd "Selection..."       # 1
    stnd "Fit Time"           # 2 to the time selection
    stnd "Fit Value"          # 3 to the value selection
    sept                      # 4
    stnd "Move to Zero"       # 5
    sept                      # 6
    stnd "Reverse"            # 7
    stnd "Flip"               # 8
    sept                      # 9
    stnd "Crop"               # 10 to the time selection
    stnd "Bake and Reduce..." # 11
}

resource 'FMNU' 559 {
    stnd "Key Channel..." disabled    # 1 while no channel is edited
    sept                              # 2
    subm "Interpolation" menu 560     # 3
    subm "Before First Key" menu 561  # 4
    subm "After Last Key" menu 562    # 5
    sept                              # 6
    sept                              # 7
    stnd "Hold On"                    # 8
    stnd "Hold Off"                   # 9
    sept                              # 10
    stnd "Fill Velocity..."           # 11
}

resource 'FMNU' 560 {
    stnd "Linear"                      # 1
    stnd "Smooth"                      # 2
    stnd "Tension, Continuity, Bias"   # 3
    stnd "Step"                        # 4
    stnd "Hermite"                     # 5
    stnd "Bezier"                      # 6
    stnd "Weighted Bezier"             # 7
}

resource 'FMNU' 561 {
    stnd "Repeat"             # 1
    stnd "Hold"               # 2
    stnd "Linear Repeat"      # 3
    stnd "Oscillate"          # 4
    stnd "Repeat With Offset" # 5
}

resource 'FMNU' 562 {
    stnd "Repeat"             # 1
    stnd "Hold"               # 2
    stnd "Linear Repeat"      # 3
    stnd "Oscillate"          # 4
    stnd "Repeat With Offset" # 5
}
