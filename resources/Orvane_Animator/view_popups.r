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

# The camera window's view element menu: its one entry stands for the first
# camera or light that can be looked through, the others follow it.
resource 'FMNU' 250 {
    stnd "No Camera"   # 1
}

# The strip's Take Snapshot menu: three previews, then three snapshots of a
# rectangle dragged in the window.
resource 'FMNU' 255 {
    stnd "Preview View"                 # 1
    stnd "Preview at Output Size"       # 2
    stnd "Preview Output Region"        # 3
    stnd "Snapshot of an Area"          # 4
    stnd "Snapshot of an Area at Output Size"  # 5
    stnd "Snapshot of the Output Region"       # 6
}
