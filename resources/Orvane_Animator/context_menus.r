# The contextual menus of the layout window (400-413) and the world views
# (450-459): an element's kind chooses its menu, a click on nothing the
# window's general menu.  Item numbers are what the program switches on;
# item 1's text becomes the element's name followed by " Info...", and the
# dynamic submenus are filled for each click.

resource 'FMNU' 400 {    # layout window, no element
    subm "Select by Kind" menu 143    # 1
    subm "Select by State" menu 141    # 2
    sept    # 3
    stnd "Select All"    # 4
    stnd "Select None"    # 5
    stnd "Invert Selection"    # 6
    sept    # 7
    subm "Select by Label" menu 144    # 8
    subm "Select by Model" menu 140    # 9
    subm "Select by Constraint" menu 146    # 10
    subm "Select by Master Material" menu 499    # 11
    subm "Select Set" menu 145    # 12
    sept    # 13
    subm "Check/Uncheck Set" menu 497    # 14
    subm "Lock/Unlock Set" menu 498    # 15
}

resource 'FMNU' 401 {    # world, layout
    stnd "Info..."    # 1
    sept    # 2
    subm "Label" menu 702    # 3
    subm "Add to Selection Set" menu 703    # 4
    subm "Remove from Selection Set" menu 704    # 5
}

resource 'FMNU' 402 {    # sound, layout
    stnd "Info..."    # 1
    stnd "Play"    # 2
    sept    # 3
    subm "Label" menu 702    # 4
    subm "Add to Selection Set" menu 703    # 5
    subm "Remove from Selection Set" menu 704    # 6
    sept    # 7
    stnd "Delete"    # 8
    sept    # 9
    stnd "Reveal in Finder"    # 10
}

resource 'FMNU' 403 {    # camera, layout
    stnd "Info..."    # 1
    sept    # 2
    stnd "Hide Children"    # 3
    subm "Select" menu 142    # 4
    subm "Label" menu 702    # 5
    subm "Add to Selection Set" menu 703    # 6
    subm "Remove from Selection Set" menu 704    # 7
    stnd "Pick Elements for the Tool"    # 8
    stnd "Remember the Selection"    # 9
    stnd "Link..."    # 10
    stnd "Constraints..."    # 11
    sept    # 12
    stnd "Delete"    # 13
    sept    # 14
    stnd "Reveal in Model"    # 15
}

resource 'FMNU' 404 {    # light, layout
    stnd "Info..."    # 1
    stnd "Colour..."    # 2
    stnd "Show Intensity Channel"    # 3
    sept    # 4
    stnd "Hide Children"    # 5
    subm "Select" menu 142    # 6
    subm "Label" menu 702    # 7
    subm "Add to Selection Set" menu 703    # 8
    subm "Remove from Selection Set" menu 704    # 9
    stnd "Pick Elements for the Tool"    # 10
    stnd "Remember the Selection"    # 11
    sept    # 12
    sept    # 13
    stnd "Link..."    # 14
    stnd "Constraints..."    # 15
    sept    # 16
    stnd "Delete"    # 17
    sept    # 18
    stnd "Reveal in Model"    # 19
}

resource 'FMNU' 405 {    # lighting stage, layout
    stnd "Info..."    # 1
    stnd "Colour..."    # 2
    subm "Select" menu 142    # 3
    stnd "Hide Children"    # 4
    subm "Label" menu 702    # 5
    subm "Add to Selection Set" menu 703    # 6
    subm "Remove from Selection Set" menu 704    # 7
    sept    # 8
    stnd "Pick Elements for the Tool"    # 9
    stnd "Remember the Selection"    # 10
    sept    # 11
    sept    # 12
    stnd "Link..."    # 13
    stnd "Constraints..."    # 14
    sept    # 15
    stnd "Delete"    # 16
    sept    # 17
    stnd "Reveal in Model"    # 18
}

resource 'FMNU' 406 {    # group without a model, layout
    stnd "Info..."    # 1
    subm "Select" menu 142    # 2
    subm "Set Master Material" menu 499    # 3
    stnd "Hide Children"    # 4
    subm "Label" menu 702    # 5
    subm "Add to Selection Set" menu 703    # 6
    subm "Remove from Selection Set" menu 704    # 7
    sept    # 8
    stnd "Pick Elements for the Tool"    # 9
    stnd "Remember the Selection"    # 10
    stnd "Pick Groups for the Tool"    # 11
    stnd "Be Its Own Source"    # 12
    stnd "Master Material..."    # 13
    stnd "Deformation..."    # 14
    stnd "Morph..."    # 15
    stnd "Link..."    # 16
    stnd "Constraints..."    # 17
    stnd "Skin..."    # 18
    sept    # 19
    stnd "Delete"    # 20
    sept    # 21
    stnd "Reveal in Model"    # 22
}

resource 'FMNU' 407 {    # group with a model, layout
    stnd "Info..."    # 1
    stnd "Show Intensity Channel"    # 2
    subm "Select" menu 142    # 3
    subm "Set Master Material" menu 499    # 4
    stnd "Hide Children"    # 5
    subm "Label" menu 702    # 6
    subm "Add to Selection Set" menu 703    # 7
    subm "Remove from Selection Set" menu 704    # 8
    sept    # 9
    stnd "Pick Elements for the Tool"    # 10
    stnd "Remember the Selection"    # 11
    stnd "Pick Groups for the Tool"    # 12
    stnd "Be Its Own Source"    # 13
    stnd "Master Material..."    # 14
    stnd "Deformation..."    # 15
    stnd "Morph..."    # 16
    stnd "Link..."    # 17
    stnd "Constraints..."    # 18
    stnd "Skin..."    # 19
    sept    # 20
    stnd "Delete"    # 21
    sept    # 22
    stnd "Reveal in Finder"    # 23
}

resource 'FMNU' 408 {    # model file, layout
    stnd "Info..."    # 1
    sept    # 2
    subm "Label" menu 702    # 3
    subm "Add to Selection Set" menu 703    # 4
    subm "Remove from Selection Set" menu 704    # 5
    stnd "Morph..."    # 6
    sept    # 7
    stnd "Delete"    # 8
    sept    # 9
    stnd "Reveal in Finder"    # 10
}

resource 'FMNU' 409 {    # effector, layout
    stnd "Info..."    # 1
    subm "Select" menu 142    # 2
    stnd "Hide Children"    # 3
    subm "Add to Selection Set" menu 703    # 4
    subm "Remove from Selection Set" menu 704    # 5
    sept    # 6
    stnd "Make Bone"    # 7
    stnd "Solve IK Handles"    # 8
    stnd "Bone Tool"    # 9
    stnd "Second Bone Tool"    # 10
    sept    # 11
    subm "Label" menu 702    # 12
    stnd "Pick Elements for the Tool"    # 13
    stnd "Remember the Selection"    # 14
    stnd "Link..."    # 15
    stnd "Constraints..."    # 16
    sept    # 17
    stnd "Delete"    # 18
    sept    # 19
    stnd "Reveal in Model"    # 20
}

resource 'FMNU' 410 {    # IK handle, layout
    stnd "Info..."    # 1
    sept    # 2
    stnd "Hide Children"    # 3
    subm "Label" menu 702    # 4
    subm "Add to Selection Set" menu 703    # 5
    subm "Remove from Selection Set" menu 704    # 6
    sept    # 7
    stnd "Pick Elements for the Tool"    # 8
    stnd "Remember the Selection"    # 9
    stnd "Link..."    # 10
    stnd "Constraints..."    # 11
    sept    # 12
    stnd "Delete"    # 13
}

resource 'FMNU' 411 {    # smoke, layout
    stnd "Info..."    # 1
    sept    # 2
    stnd "Hide Children"    # 3
    subm "Label" menu 702    # 4
    subm "Add to Selection Set" menu 703    # 5
    subm "Remove from Selection Set" menu 704    # 6
    sept    # 7
    stnd "Pick Elements for the Tool"    # 8
    stnd "Remember the Selection"    # 9
    stnd "Link..."    # 10
    stnd "Constraints..."    # 11
    sept    # 12
    stnd "Delete"    # 13
    sept    # 14
    stnd "Reveal in Model"    # 15
}

resource 'FMNU' 412 {    # material, layout
    stnd "Info..."    # 1
    sept    # 2
    subm "Label" menu 702    # 3
    subm "Add to Selection Set" menu 703    # 4
    subm "Remove from Selection Set" menu 704    # 5
    sept    # 6
    stnd "Delete"    # 7
}

resource 'FMNU' 413 {    # force, layout
    stnd "Info..."    # 1
    sept    # 2
    stnd "Hide Children"    # 3
    subm "Label" menu 702    # 4
    subm "Add to Selection Set" menu 703    # 5
    subm "Remove from Selection Set" menu 704    # 6
    sept    # 7
    stnd "Pick Elements for the Tool"    # 8
    stnd "Remember the Selection"    # 9
    stnd "Link..."    # 10
    stnd "Constraints..."    # 11
    sept    # 12
    stnd "Delete"    # 13
    sept    # 14
    stnd "Reveal in Model"    # 15
}

resource 'FMNU' 450 {    # world view, no element
    subm "Select by Kind" menu 143    # 1
    subm "Select by State" menu 141    # 2
    sept    # 3
    stnd "Select All"    # 4
    stnd "Select None"    # 5
    stnd "Invert Selection"    # 6
    sept    # 7
    subm "Select by Model" menu 140    # 8
    subm "Select by Constraint" menu 146    # 9
    subm "Select by Master Material" menu 499    # 10
    subm "Select Set" menu 145    # 11
    sept    # 12
    subm "Show/Hide Set" menu 497    # 13
    subm "Lock/Unlock Set" menu 498    # 14
}

resource 'FMNU' 451 {    # camera, world view
    stnd "Info..."    # 1
    sept    # 2
    subm "Select" menu 142    # 3
    subm "Show/Hide" menu 495    # 4
    subm "Lock/Unlock" menu 496    # 5
    subm "Add to Selection Set" menu 703    # 6
    subm "Remove from Selection Set" menu 704    # 7
    stnd "Pick Elements for the Tool"    # 8
    stnd "Remember the Selection"    # 9
    stnd "Link..."    # 10
    stnd "Constraints..."    # 11
    sept    # 12
    stnd "Delete"    # 13
}

resource 'FMNU' 452 {    # light, world view
    stnd "Info..."    # 1
    stnd "Colour..."    # 2
    stnd "Show Intensity Channel"    # 3
    sept    # 4
    subm "Select" menu 142    # 5
    subm "Show/Hide" menu 495    # 6
    subm "Lock/Unlock" menu 496    # 7
    subm "Add to Selection Set" menu 703    # 8
    subm "Remove from Selection Set" menu 704    # 9
    stnd "Pick Elements for the Tool"    # 10
    stnd "Remember the Selection"    # 11
    sept    # 12
    sept    # 13
    stnd "Link..."    # 14
    stnd "Constraints..."    # 15
    sept    # 16
    stnd "Delete"    # 17
}

resource 'FMNU' 453 {    # lighting stage, world view
    stnd "Info..."    # 1
    stnd "Colour..."    # 2
    subm "Select" menu 142    # 3
    subm "Show/Hide" menu 495    # 4
    subm "Lock/Unlock" menu 496    # 5
    subm "Add to Selection Set" menu 703    # 6
    subm "Remove from Selection Set" menu 704    # 7
    sept    # 8
    stnd "Pick Elements for the Tool"    # 9
    stnd "Remember the Selection"    # 10
    sept    # 11
    sept    # 12
    stnd "Link..."    # 13
    stnd "Constraints..."    # 14
    sept    # 15
    stnd "Delete"    # 16
}

resource 'FMNU' 454 {    # group without a model, world view
    stnd "Info..."    # 1
    subm "Select" menu 142    # 2
    subm "Set Master Material" menu 499    # 3
    subm "Show/Hide" menu 495    # 4
    subm "Lock/Unlock" menu 496    # 5
    subm "Add to Selection Set" menu 703    # 6
    subm "Remove from Selection Set" menu 704    # 7
    sept    # 8
    stnd "Pick Elements for the Tool"    # 9
    stnd "Remember the Selection"    # 10
    stnd "Pick Groups for the Tool"    # 11
    stnd "Be Its Own Source"    # 12
    stnd "Master Material..."    # 13
    stnd "Deformation..."    # 14
    stnd "Morph..."    # 15
    stnd "Link..."    # 16
    stnd "Constraints..."    # 17
    sept    # 18
    stnd "Delete"    # 19
}

resource 'FMNU' 455 {    # group with a model, world view
    stnd "Info..."    # 1
    stnd "Show Intensity Channel"    # 2
    subm "Select" menu 142    # 3
    subm "Set Master Material" menu 499    # 4
    subm "Show/Hide" menu 495    # 5
    subm "Lock/Unlock" menu 496    # 6
    subm "Add to Selection Set" menu 703    # 7
    subm "Remove from Selection Set" menu 704    # 8
    sept    # 9
    stnd "Pick Elements for the Tool"    # 10
    stnd "Remember the Selection"    # 11
    stnd "Pick Groups for the Tool"    # 12
    stnd "Be Its Own Source"    # 13
    stnd "Master Material..."    # 14
    stnd "Deformation..."    # 15
    stnd "Morph..."    # 16
    stnd "Link..."    # 17
    stnd "Constraints..."    # 18
    sept    # 19
    stnd "Delete"    # 20
}

resource 'FMNU' 456 {    # effector, world view
    stnd "Info..."    # 1
    subm "Select" menu 142    # 2
    subm "Show/Hide" menu 495    # 3
    subm "Lock/Unlock" menu 496    # 4
    subm "Add to Selection Set" menu 703    # 5
    subm "Remove from Selection Set" menu 704    # 6
    sept    # 7
    stnd "Make Bone"    # 8
    stnd "Solve IK Handles"    # 9
    stnd "Bone Tool"    # 10
    stnd "Second Bone Tool"    # 11
    sept    # 12
    stnd "Pick Elements for the Tool"    # 13
    stnd "Remember the Selection"    # 14
    stnd "Link..."    # 15
    stnd "Constraints..."    # 16
    sept    # 17
    stnd "Delete"    # 18
}

resource 'FMNU' 457 {    # IK handle, world view
    stnd "Info..."    # 1
    sept    # 2
    subm "Show/Hide" menu 495    # 3
    subm "Lock/Unlock" menu 496    # 4
    subm "Add to Selection Set" menu 703    # 5
    subm "Remove from Selection Set" menu 704    # 6
    sept    # 7
    stnd "Pick Elements for the Tool"    # 8
    stnd "Remember the Selection"    # 9
    stnd "Link..."    # 10
    stnd "Constraints..."    # 11
    sept    # 12
    stnd "Delete"    # 13
}

resource 'FMNU' 458 {    # smoke, world view
    stnd "Info..."    # 1
    sept    # 2
    subm "Show/Hide" menu 495    # 3
    subm "Lock/Unlock" menu 496    # 4
    subm "Add to Selection Set" menu 703    # 5
    subm "Remove from Selection Set" menu 704    # 6
    sept    # 7
    stnd "Pick Elements for the Tool"    # 8
    stnd "Remember the Selection"    # 9
    stnd "Link..."    # 10
    stnd "Constraints..."    # 11
    sept    # 12
    stnd "Delete"    # 13
}

resource 'FMNU' 459 {    # force, world view
    stnd "Info..."    # 1
    sept    # 2
    subm "Show/Hide" menu 495    # 3
    subm "Lock/Unlock" menu 496    # 4
    subm "Add to Selection Set" menu 703    # 5
    subm "Remove from Selection Set" menu 704    # 6
    sept    # 7
    stnd "Pick Elements for the Tool"    # 8
    stnd "Remember the Selection"    # 9
    stnd "Link..."    # 10
    stnd "Constraints..."    # 11
    sept    # 12
    stnd "Delete"    # 13
}

resource 'FMNU' 495 {    # the hierarchy's visibility: select, show or hide, deselect
    stnd "Parent"    # 1
    stnd "First Child"    # 2
    stnd "Next Sibling"    # 3
    stnd "Previous Sibling"    # 4
    stnd "All Children"    # 5
    stnd "Whole Hierarchy"    # 6
}

resource 'FMNU' 496 {    # the hierarchy's lock: select, lock or unlock, deselect
    stnd "Parent"    # 1
    stnd "First Child"    # 2
    stnd "Next Sibling"    # 3
    stnd "Previous Sibling"    # 4
    stnd "All Children"    # 5
    stnd "Whole Hierarchy"    # 6
}

# Filled for each click: one item per selection set (the world view's
# menus keep their two items first), one per material.
resource 'FMNU' 497 {    # visibility of a set's members
    stnd "Selection"    # 1
    sept    # 2
}

resource 'FMNU' 498 {    # lock of a set's members
    stnd "Selection"    # 1
    sept    # 2
}

resource 'FMNU' 499 {    # materials
    stnd "None" disabled    # 1
}

resource 'FMNU' 702 {    # labels: item n gives label n - 1; items 2 to 20 take the label names
    stnd "No Label"    # 1
    stnd "Label 1"    # 2
    stnd "Label 2"    # 3
    stnd "Label 3"    # 4
    stnd "Label 4"    # 5
    stnd "Label 5"    # 6
    stnd "Label 6"    # 7
    stnd "Label 7"    # 8
    stnd "Label 8"    # 9
    stnd "Label 9"    # 10
    stnd "Label 10"    # 11
    stnd "Label 11"    # 12
    stnd "Label 12"    # 13
    stnd "Label 13"    # 14
    stnd "Label 14"    # 15
    stnd "Label 15"    # 16
    stnd "Label 16"    # 17
    stnd "Label 17"    # 18
    stnd "Label 18"    # 19
    stnd "Label 19"    # 20
}

resource 'FMNU' 703 {    # item 1 a new set; items from 4 add to set n - 3
    stnd "New Set..."    # 1
    stnd "-" disabled    # 2
    sept    # 3
}

resource 'FMNU' 704 {    # one item per set holding the selection
    stnd "None" disabled    # 1
}
