# The dialog previews' options menu (244): the ten draw styles, the engine
# (245, shared with the views' shading menus), the interaction and the
# options, with the normals shown.  Item numbers are what the previews
# switch on.
resource 'FMNU' 244 {
    stnd "Bounding Box"                # 1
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
    subm "Interaction" menu 246        # 13
    subm "Options" menu 247            # 14
}

resource 'FMNU' 246 {
    stnd "Redraw Interval..."          # 1
    sept                               # 2
    stnd "Draw Completely"             # 3
    stnd "Draw in Steps"               # 4
    stnd "Draw in Steps, Coarser While Dragging"  # 5
}

resource 'FMNU' 247 {
    stnd "Back-Face Culling"           # 1
    stnd "Preview Lights"              # 2
    subm "Normals" menu 248            # 3
}

resource 'FMNU' 248 {
    stnd "No Normals"                  # 1
    stnd "Vertex Normals"              # 2
    stnd "Face Normals"                # 3
}

# A preview's projection button: item n is view kind n; 8 is a separator,
# 9 and 10 show no 3-D picture.  Each view is named as the view windows
# name the one that looks the same way (kind 1 looks down on the ground).
resource 'FMNU' 217 {
    stnd "Top"                         # 1
    stnd "Bottom"                      # 2
    stnd "Other Side"                  # 3
    stnd "Front"                       # 4
    stnd "Side"                        # 5
    stnd "Back"                        # 6
    stnd "Orbit"                       # 7
    sept                               # 8
    stnd "Texture Coordinates"         # 9
    stnd "Texture Image"               # 10
}
