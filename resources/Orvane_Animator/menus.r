# The menu bar and its menus.  Item numbers are what the program switches on:
# never move an item; a new one goes at the end.  Items whose command is not
# in the program yet are marked disabled; the program enables them by their
# update rules once their commands exist.

resource 'FMNU' 0 { subm "Menu Bar" menu 1 }

resource 'FMNU' 1 {
    subm "File" menu 129           # 1
    subm "Edit" menu 130           # 2
    subm "Select" menu 138         # 3
    subm "Element" menu 153        # 4
    subm "Gallery" menu 134        # 5 the plug-in gallery, built at start-up
    subm "Objects" menu 139        # 6
    subm "Element Tools" menu 133  # 7
    subm "Tools" menu 137          # 8
    subm "Animation" menu 132      # 9
    subm "Constraints" menu 152    # 10 built at start-up
    subm "Skin & IK" menu 135      # 11
    subm "Render" menu 136         # 12
    subm "Window" menu 131         # 13
}

resource 'FMNU' 129 {
    scut "New Project..." key "N"      # 1
    scut "Open..." key "O"             # 2
    subm "Open Recent" menu 301        # 3
    stnd "Merge Project..."            # 4
    stnd "Close"                       # 5
    sept                               # 6
    stnd "Open Images for Analysis..." # 7
    sept                               # 8
    scut "Save" key "S"                # 9
    stnd "Save Project As..."          # 10 the word "Project" is replaced by the window in front
    stnd "Save a Copy..."              # 11
    stnd "Collect Files..."            # 12
    sept                               # 13
    stnd "Statistics..."               # 14
    sept                               # 15
    scut "Quit" key "Q"                # 16
    sept                               # 17
    stnd "Import Model..."             # 18
    subm "Export" menu 155             # 19
}

# Rebuilt at start-up: the object file, then one item per exporter.
resource 'FMNU' 155 { stnd "Object File..." }

# Rebuilt from the recent-projects list; the placeholder of an empty list
# carries item number 0.
resource 'FMNU' 301 {
    stnd "No Recent Projects" disabled command 19726336
}

resource 'FMNU' 130 {
    scut "Undo" key "Z"                # 1
    sept                               # 2
    scut "Cut" key "X"                 # 3
    scut "Copy" key "C"                # 4
    scut "Paste" key "V"               # 5
    stnd "Clear"                       # 6
    sept                               # 7
    scut "Duplicate" key "D"           # 8
    sept                               # 9
    stnd "Preferences..."              # 10
    sept                               # 11
    stnd "Reset Preferences..."        # 12
    sept                               # 13
    subm "Palettes" menu 300           # 14
}

resource 'FMNU' 300 {
    stnd "Manipulators" disabled     # 1
    stnd "Light Icons" disabled      # 2
    stnd "Camera Icons" disabled     # 3
    stnd "Effector Icons" disabled   # 4
    stnd "IK Handle Icons" disabled  # 5
}

resource 'FMNU' 138 {
    stnd "Pick Groups"                 # 1
    stnd "Pick Cameras"                # 2
    stnd "Pick Lights"                 # 3
    stnd "Pick IK Handles"             # 4
    sept                               # 5
    scut "Select All" key "A" # 6
    stnd "Select None"        # 7
    stnd "Invert Selection"   # 8
    sept                               # 9
    scut "Find..." key "F"             # 10
    scut "Find Next" key "G"           # 11
    stnd "Find All..."                 # 12
    subm "By State" menu 141           # 13
    subm "By Kind" menu 143            # 14
    subm "By Label" menu 144           # 15
    subm "By Model" menu 140           # 16
    subm "Hierarchy" menu 142          # 17
    subm "Selection Sets" menu 145     # 18
    subm "By Constraint" menu 146      # 19
}

resource 'FMNU' 140 { stnd "None" disabled }  # rebuilt: one item per model file

resource 'FMNU' 141 {
    stnd "Visible Elements"  # 1
    stnd "Locked Elements"   # 2
    stnd "Flagged Elements" disabled  # 3
}

resource 'FMNU' 142 {
    stnd "Parent"             # 1
    stnd "First Child"        # 2
    stnd "Next Sibling"       # 3
    stnd "Previous Sibling"   # 4
    stnd "All Children"       # 5
    stnd "Whole Hierarchy"    # 6
}

resource 'FMNU' 143 {
    stnd "Cameras"          # 1
    stnd "Lights"           # 2
    stnd "Groups"           # 3
    stnd "Effectors"        # 4
    stnd "Sounds"           # 5
    stnd "World"            # 6
    stnd "Materials"        # 7
    stnd "Model Files"      # 8
    stnd "IK Handles"       # 9
    stnd "Lighting Stages"  # 10
    stnd "Smoke"            # 11
    stnd "Forces"           # 12
}

resource 'FMNU' 144 {
    stnd "Edit Label Names..."           # 1
    stnd "-" disabled                    # 2
    sept                                 # 3
    stnd "Label 1"                    # 4 the name of label 1
    stnd "Label 2"                    # 5
    stnd "Label 3"                    # 6
    stnd "Label 4"                    # 7
    stnd "Label 5"                    # 8
    stnd "Label 6"                    # 9
    stnd "Label 7"                    # 10
    stnd "Label 8"                    # 11
    stnd "Label 9"                    # 12
    stnd "Label 10"                   # 13
    stnd "Label 11"                   # 14
    stnd "Label 12"                   # 15
    stnd "Label 13"                   # 16
    stnd "Label 14"                   # 17
    stnd "Label 15"                   # 18
    stnd "Label 16"                   # 19
    stnd "Label 17"                   # 20
    stnd "Label 18"                   # 21
    stnd "Label 19"                   # 22
}

resource 'FMNU' 145 {
    stnd "Selection Sets..." disabled  # 1 the selection-sets dialog
    stnd "New Set"                     # 2
    sept                               # 3
}

resource 'FMNU' 146 { stnd "No Constraints" disabled }

resource 'FMNU' 153 {
    stnd "Import..."          # 1
    subm "Export" menu 154             # 2
    stnd "Export Object File..."       # 3
    sept                               # 4
    stnd "Pick Element"                # 5 tool 120
    stnd "Pick Point"                  # 6 tool 130
    stnd "Place at Point"              # 7 tool 140
    stnd "New Effector"                # 8 tool 160: a cross at a click, a region in a dragged rectangle, or one for the element clicked
    stnd "New Smoke"                   # 9 tool 170: a smoke at a click or in a dragged band
    stnd "Measure Element"             # 10 tool 270
    stnd "3-D Text..."                 # 11
    sept                               # 12
    stnd "Add Sound..."                # 13
    stnd "Record Sound..."             # 14
    sept                               # 15
    scut "Lock" key "L"       # 16
    stnd "Unlock"             # 17
    sept                               # 18
    scut "Hide" key "H"       # 19
    stnd "Show"               # 20
    sept                               # 21
    scut "Open Editors" key "E"  # 22
    sept                               # 23
    stnd "New Force"                   # 24 tool 290: a force at a click or in a dragged rectangle
    stnd "Joint Chain"                 # 25 tool 210: each click adds a joint to the chain
}

resource 'FMNU' 154 { stnd "Object File..." }

resource 'FMNU' 134 { stnd "No Plug-ins" disabled }

resource 'FMNU' 139 {
    stnd "New Material"                   # 1
    stnd "New Light"                      # 2
    sept                                  # 3
    stnd "Assign Groups"                  # 4 tool 90
    stnd "Group Self-Source" disabled     # 5
    sept                                  # 6
    stnd "Aim Lights"                     # 7 tool 100
    stnd "Light Self-Source"              # 8
    sept                                  # 9
    stnd "Revert Groups"                  # 10
    sept                                  # 11
    stnd "Edit Material"                  # 12
    sept                                  # 13
    stnd "Materials Palette" disabled     # 14
    stnd "Shaders Palette" disabled       # 15
    stnd "Variants Palette" disabled      # 16
}

resource 'FMNU' 133 {
    stnd "Link Tool"                # 1 tool 80
    stnd "Unlink"                   # 2
    sept                            # 3
    stnd "Relink"                   # 4
    sept                            # 5
    stnd "Hide in Layout" disabled  # 6
    sept                            # 7
    stnd "Link..." disabled         # 8
    stnd "Model Axis..."            # 9
}

resource 'FMNU' 137 {
    stnd "Move"                # 1 tool 0
    stnd "Move Along Axis"     # 2 tool 10
    stnd "Move in Plane"       # 3 tool 11
    stnd "Move to Point"       # 4 tool 12
    sept                       # 5
    stnd "Rotate"              # 6 tool 1
    stnd "Rotate About Axis"   # 7 tool 13
    stnd "Orbit"               # 8 tool 14
    stnd "Aim"                 # 9 tool 15
    sept                       # 10
    stnd "Scale"               # 11 tool 2
    sept                       # 12
    stnd "Camera Import"       # 13
    sept                       # 14
    stnd "Snap to Grid"        # 15
}

resource 'FMNU' 132 {
    stnd "Flag Selection"                 # 1
    sept                                  # 2
    stnd "Redraw Curve"                   # 3
    stnd "Import Scene Motion..." disabled  # 4
    sept                                  # 5
    stnd "Curve Operation"                # 6
    subm "Curve Mode" menu 150            # 7
    sept                                  # 8
    scut "Add Keys" key "K"               # 9
    stnd "Delete Keys"                    # 10
    stnd "Delete All Keys"                # 11
    sept                                  # 12
    stnd "Convert to Form 2"              # 13
    stnd "Convert to Form 1"              # 14
    stnd "Transform Form" disabled        # 15
    stnd "Transform Mode 1" disabled      # 16
    stnd "Transform Mode 2" disabled      # 17
    sept                                  # 18
    stnd "Key Command"                    # 19
    stnd "Clear Key Marks"                # 20
    sept                                  # 21
    stnd "Fit Selected Keys..."           # 22
    stnd "Fit Curves..."                  # 23
    sept                                  # 24
    stnd "Offset Keys..."                 # 25
    stnd "Time Markers..."                # 26
    stnd "Path Window"                    # 27
    stnd "Morphs..."                      # 28
    stnd "Deformations..."                # 29
    sept                                  # 30
    subm "Export Motion" menu 181         # 31
    sept                                  # 32
    subm "Dynamics" menu 262              # 33
}

# The curve kind of the selection's position channels: item n is entry n of
# 'TABL' 1010 (scalar channels) and 1011 (three-component ones).
resource 'FMNU' 150 {
    stnd "Linear"                      # 1
    stnd "Smooth"                      # 2
    stnd "Tension, Continuity, Bias"   # 3
    stnd "Bezier"                      # 4
    stnd "Step"                        # 5
}

resource 'FMNU' 181 {
    stnd "BVA..." disabled                # 1
    stnd "BVH..." disabled                # 2
    stnd "TWA..." disabled                # 3
    stnd "Maya ASCII Camera..." disabled  # 4
}

resource 'FMNU' 262 {
    stnd "Run Simulation"  # 1 the current session's, else a new one
    stnd "New Session"     # 2
    stnd "Sessions..."     # 3
    sept                   # 4
    stnd "Session Options" # 5 never enabled
}

# Built at start-up: one item per constraint kind, then a separator and this
# item, which opens the constraint dialog.
resource 'FMNU' 152 { stnd "Edit Constraints..." }

resource 'FMNU' 135 {
    stnd "Bone Tool"                   # 1
    stnd "Bones from Effectors"           # 2
    sept                               # 3
    stnd "Update IK Handles"           # 4
    stnd "Apply IK Handles"            # 5
    sept                               # 6
    stnd "Effector Tool 1"             # 7
    stnd "Effector Tool 2"             # 8
    sept                               # 9
    stnd "Detach Skins"                # 10
    sept                               # 11
    stnd "Skin..."                     # 12
    sept                               # 13
    stnd "New IK Handle"               # 14 from the selected chain
}

resource 'FMNU' 136 {
    stnd "Render Settings..."                   # 1
    stnd "Global Illumination..."               # 2
    stnd "Environment..."                       # 3
    sept                                        # 4
    stnd "Draft Output"                         # 5
    stnd "Final Output"                         # 6
    sept                                        # 7
    stnd "Render Region"                        # 8
    sept                                        # 9
    scut "Render" key "R"                       # 10
    stnd "Snapshot"                             # 11
    stnd "Snapshot to Window"                   # 12
    stnd "Snapshot of an Area"                  # 13
    stnd "Snapshot of an Area at Output Size"   # 14
    sept                                        # 15
    stnd "Preview Options..."                   # 16
    stnd "Preview"                              # 17
    sept                                        # 18
    stnd "Motion Blur Options..."               # 19
    stnd "Motion Blur Preview"                  # 20
    sept                                        # 21
    stnd "Radiosity..."                         # 22
    stnd "Solve Radiosity"                      # 23
    stnd "Shockwave 3D Export…" command 8914897   # 2001 (136 << 16 | 2001)
}

resource 'FMNU' 131 {
    stnd "Tools Palette" disabled      # 1
    stnd "Locator Palette" disabled    # 2
    stnd "Timing Palette" disabled     # 3
    sept                               # 4
    stnd "Top View" disabled           # 5
    stnd "Front View" disabled         # 6
    stnd "Side View" disabled          # 7
    stnd "Camera View" disabled        # 8
    sept                               # 9
    stnd "Layout Window" disabled      # 10
    sept                               # 11
    scut "Close Window" key "W"        # 12
    stnd "Standard Layout" disabled    # 13
    sept                               # 14
    stnd "Display Option" disabled     # 15
    stnd "Palette Option" disabled     # 16
    stnd "Display Flag" disabled       # 17
}

resource 'STR#' 25200 {
    "" ""                   # 1-2
    "No Recent Projects"    # 3 the single item of an empty recent-projects menu
    "" ""                   # 4-5
    ", "                    # 6 between the kind names of the Open Editors item
    "Flare: ^0"             # 7 an entry of the light dialog's flare popup
    "^0"                    # 8 a set of the morph dialog's set popup
}

resource 'STR#' 25201 {
    "Project"    # 1 the Save As item's word for a project
    "Image"      # 2 the word while an image display window is in front
    "Document"   # 3 a form always replaced
    "Open ^0 Editors"  # 4 the Open Editors item with a selection (^0 the kinds selected)
    "Open Editors"     # 5 the item without a selection
}

# The Edit menu's item texts: each names what the item will do to the target
# that takes it.
resource 'STR#' 25202 {
    "Cut"                        # 1
    "Copy"                       # 2
    "Paste"                      # 3
    "Clear"                      # 4
    ""                           # 5
    "Paste Material"             # 6 onto the selected groups and materials, or into a material dialog
    ""                           # 7
    "Paste Texture Maps"         # 8
    ""                           # 9
    "Paste Text"                 # 10
    ""                           # 11
    "Paste Channel Values"       # 12 into the layout window
    "Paste Keys from Text"       # 13 into the layout window
    ""                           # 14
    "Paste Key Points"           # 15 into the path window
    "Copy Material"              # 16 the material dialog's first choice
    "Cut Text"                   # 17
    "Copy Text" "Copy Keys"      # 18-19
    "Paste Camera Settings"      # 20 onto the selected cameras
    "Copy ^0"                    # 21 a dialog's texture map, ^0 its slot
    "" ""                        # 22-23
    "Copy Key Points"            # 24
    "" ""                        # 25-26
    "Cut Key Points"             # 27
    ""                           # 28
    "Clear Tangent"              # 29
    ""                           # 30
    "Undo"                       # 31
    ""                           # 32
    "Clear Key Points"           # 33
    "Copy Regions" "Copy Deformers" "Paste Regions" "Paste Deformers"  # 34-37 the deformation dialog's
    "Copy Layer Shaders"         # 38 the render dialog's shader list
    "Paste Layer Shaders"        # 39
    "The clipboard's data is damaged or does not fit: nothing was pasted."  # 40
}

# The export sub-menus: the object file's item and the Alt form of the
# export items (^0 the item's own text).
resource 'STR#' 25210 {
    "Object File..."             # 1
    ""                           # 2
    "^0 (Frame Sequence)"        # 3
}

# Edit > Copy and Paste of elements.
resource 'STR#' 25211 {
    "The elements could not be copied: ^0."                                   # 1 ^0 why
    "The clipboard holds no elements to paste."                               # 2
    "The elements on the clipboard are damaged or from another version: nothing was pasted."  # 3
    "The selection is too large to put on the clipboard."                     # 4
    "The elements could not be pasted: ^0."                                   # 5 ^0 why
    "The scratch file of copy and paste is in use: nothing was pasted."       # 6
    "A key or sample of the elements on the clipboard is not a finite number: nothing was pasted."  # 7
}

# The Window menu: the three switches' texts by state, the Alt form of the
# window items (^0 the item's own text) and a display window's item.
resource 'STR#' 25203 {
    "Hide Display Boxes"      # 1 item 15 while the views draw display boxes
    "Show Display Boxes"      # 2 item 15 while they do not
    "Hide Grid"               # 3 item 16 while the grid is shown
    "Show Grid"               # 4 item 16 while it is hidden
    "Show Back Faces"         # 5 item 17 while back faces are culled
    "Cull Back Faces"         # 6 item 17 while they are drawn
    "Reset ^0 Place"          # 7 an item with Alt held
    "^0"                      # 8 a display window: ^0 its title
}

resource 'STR#' 25204 {
    "Select All"                  # 1 the Select All item
    "Select All, Locked Too"      # 2 the item with Alt held
}

# Animation > Clear Key Marks.
resource 'STR#' 25205 {
    "" ""                              # 1-2
    "Clear Key Marks"                  # 3 every animated element's
    "Clear Key Marks of Selection"     # 4 with Shift held
}

resource 'STR#' 25209 {
    "Add "       # 1 the gallery items' prefix
    "Replace with "  # 2 the prefix with Alt held
}

resource 'STR#' 25101 {
    "" "" ""                                                 # 1-3
    "Click elements to pick them for the tool."              # 4 kind 80
    "Click the groups to assign."                            # 5 kind 90
    "Click the lights to aim."                               # 6 kind 100
    "Drag in a view to take a snapshot."                     # 7 kind 180
    "Click an element to use with the tool."                 # 8 kind 120
    "Click a point in a view."                               # 9 kinds 130 and 140
    "Click or drag in a view to place the effector."         # 10 kind 160
    "Click an element to align to."                          # 11 kind 170
    "Click in a view to add a joint to the chain."           # 12 kind 210
    "Drag to draw the bone chain."                           # 13 kind 220
    "Click the target of the constraint."                     # 14 kind 190
    "Drag to place the render region."                       # 15
    "Click the element the effector acts on."                # 16 kinds 240 and 250
    "Click the element the camera looks at."                 # 17 kind 260
    "Click the element to measure."                          # 18 kind 270
    "Click the element the force acts on."                   # 19 kind 280
    "Click or drag in a view to place the force."            # 20 kind 290
}
