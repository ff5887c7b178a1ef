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

# The shading control's menus, of the orthographic windows (242) and of the
# camera window (243): the ten shading modes, the drawing engine, the
# lighting, the two display switches and the copy of these settings to the
# other windows.
resource 'FMNU' 242 {
    stnd "Bounding Boxes"              # 1
    stnd "Points"                      # 2
    stnd "Wireframe"                   # 3
    stnd "Hidden Lines"                # 4
    stnd "Flat"                        # 5
    stnd "Smooth"                      # 6
    stnd "Smooth with Edges"           # 7
    stnd "Textured"                    # 8
    stnd "Textured and Lit"            # 9
    stnd "Textured with Edges"         # 10
    sept                               # 11
    subm "Drawing" menu 245            # 12
    subm "Lighting" menu 249           # 13
    sept                               # 14
    stnd "Group Boxes"                 # 15
    stnd "Back-Face Culling"           # 16
    stnd "Apply to All Views"          # 17
}

resource 'FMNU' 243 {
    stnd "Bounding Boxes"              # 1
    stnd "Points"                      # 2
    stnd "Wireframe"                   # 3
    stnd "Hidden Lines"                # 4
    stnd "Flat"                        # 5
    stnd "Smooth"                      # 6
    stnd "Smooth with Edges"           # 7
    stnd "Textured"                    # 8
    stnd "Textured and Lit"            # 9
    stnd "Textured with Edges"         # 10
    sept                               # 11
    subm "Drawing" menu 245            # 12
    subm "Lighting" menu 249           # 13
    sept                               # 14
    stnd "Group Boxes"                 # 15
    stnd "Back-Face Culling"           # 16
    stnd "Apply to All Views"          # 17
}

# The drawing engine: the z-buffer (1) or OpenGL (2).
resource 'FMNU' 245 {
    stnd "Software"                    # 1
    stnd "OpenGL"                      # 2
}

# The lights a window draws with; the selection sets follow the separator.
resource 'FMNU' 249 {
    stnd "Scene Lights"                # 1
    stnd "Default Light"               # 2
    sept                               # 3
}

# The rotoscope control's context menu: how the camera shows its footage's
# alpha, by the camera's rotoscope mode 0 to 2.
resource 'FMNU' 511 {
    stnd "Footage as It Is"            # 1
    stnd "Alpha over the Backdrop"     # 2
    stnd "Alpha over Black"            # 3
}

# The rotoscope control's menu: what the view element shows behind the
# scene; its sources follow the one entry.
resource 'FMNU' 512 {
    stnd "No Picture"                  # 1
}

# The source menu's entries, each naming its file in ^0.
resource 'STR#' 25519 {
    "Layer: ^0"                        # 1 a rotoscope layer
    "Background: ^0"                   # 2 an older background layer, or its map
    "Map: ^0"                          # 3 any other map
    "Light Map: ^0"                    # 4 a light's map
    "Tracked Footage: ^0"              # 5 the track data's footage
}
