# The program's version, its start-up status lines and the texts of its
# application object.

resource 'vers' 1 {
    version 9.0.0
    stage release
    prerelease 0
    region 0
    short "9.0"
    long "9.0, Orvane"
}

resource 'STR#' 27000 {
    ""                           # 1
    "Version ^0"                 # 2 ^0 the version
}

# The status line of each start-up step, then the failures of the steps
# that report their own.
resource 'STR#' 25127 {
    "Registering file kinds"             # 1
    "Starting the 3-D text tool"         # 2
    "Registering translators"            # 3
    "Registering element kinds"          # 4
    "Registering deformers"              # 5
    "Building the string table"          # 6
    ""                                   # 7
    "Preparing the document"             # 8
    "Setting the preferences"            # 9
    "Creating the windows"               # 10
    "Creating the element dialogs"       # 11
    "Loading the cursors"                # 12
    "Loading the icons"                  # 13
    "Loading the label colours"          # 14
    "Loading the plug-ins"               # 15
    "Completing the menus"               # 16
    "Creating the undo store"            # 17
    "Creating the palettes"              # 18
    ""                                   # 19
    "Registering the engines"            # 20
    "Resetting the defaults"             # 21
    "Reading the preferences"            # 22
    "Refreshing the views"               # 23
    "Ready"                              # 24
    "" "" "" "" ""                       # 25-29
    "The movie services could not be started."          # 30
    "The deformers could not be registered."            # 31
    ""                                                   # 32
    "The layout or the path window could not be made."  # 33
    ""                                                   # 34
    "The palettes could not be made."                   # 35
    "The menus could not be read."                      # 36
    ""                                                   # 37
    "The label colours could not be read."              # 38
    "The plug-ins could not be loaded."                 # 39
}

resource 'STR#' 25115 {
    "Save the new project as:"   # 1 every project save dialog
    "Save the FBX file's meshes as:"   # 2 the FBX import's model file
    "Open a project or scene:"   # 3 the open dialog of the File menu
    "" ""  # 4-5
    "Save a copy of the image as:"  # 6 an image display's copy (a sequence: the folder)
    ""  # 7
    "Save the converted image as:"  # 8 an image display's conversions
    "" "" ""  # 9-11
    "Save the rendered image as:"   # 12 the render command's output file, one frame
    "Save the rendered frames as:"  # 13 more frames
    "Export the Shockwave 3D scene as:"  # 14 the Shockwave 3D export's output file
    ""  # 15
    "Set the selected values to:"      # 16 the layout window's range value commands
    "Multiply the selected values by:" # 17
    "Add to the selected values:"      # 18
    "Randomise the selected values"    # 19
    "Jolt the selected values"         # 20
    "Spring the selected values"       # 21
    "" ""                              # 22-23
    "Export the motion as:"            # 24 Animation > Export Motion
    "Envelope"                         # 25 the path window's envelope save
    "Save the material as:"            # 26 the material dialog's save button
    ""                                 # 27
    "Choose a folder; its name is used:"  # 28 a name built too long
    "Bake and reduce within (value):"     # 29 the path window's bake and reduce
    "Redraw the preview every (seconds):" # 30 a dialog preview's redraw interval
    "Fill the strength map with (percent):"  # 31
    "Save the cube cross as:"             # 32 an image display's cube cross
    ""                                    # 33
    "Cube faces are six square frames; this image is not:"  # 34 a conversion refused
    "Choose the cube faces to make crosses of:"  # 35 a batch of crosses
}
