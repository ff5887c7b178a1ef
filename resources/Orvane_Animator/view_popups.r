# The camera window's control mode menu: what a plain drag in the camera
# window does, by mode 0 to 6.
resource 'FMNU' 542 {
    stnd "No Camera Control"   # 1
    stnd "Orbit"               # 2
    stnd "Roll"                # 3
    stnd "Dolly"               # 4
    stnd "Track"               # 5
    stnd "Lens and Rotoscope"  # 6
    stnd "Zoom"                # 7
}

# The field chart control's menu: the chart's parts, each checked while shown.
resource 'FMNU' 224 {
    stnd "Grid"              # 1
    stnd "Title Safe"        # 2
    stnd "Action Safe"       # 3
    stnd "Center Cross"      # 4
    stnd "Diagonals"         # 5
}
