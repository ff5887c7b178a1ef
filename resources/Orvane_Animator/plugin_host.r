# Plug-in call contexts: ^0 takes the instance line (ending in a carriage
# return), ^1 the error text (each of its lines led by a carriage return).

resource 'STR#' 25119 {
    "Plug-in \"^0\""                                   # 1 instance line, element without a name
    "Element \"^0\", plug-in \"^1\""                   # 2 instance line
    "The plug-in stopped with an internal error."      # 3 an exception left the plug-in
    "The channel was not created."                     # 4 callback code 10000
    "The value type does not match the channel."       # 5 10001
    "There is no channel or object with that id."      # 6 10002
    "The channel is locked."                           # 7 10005
    "There is not enough memory for the geometry."     # 8 11000
    "The object is not a group or has no such geometry item."  # 9 11002
    "The memory limit of this kind of plug-in is ^0 bytes."    # 10 ^0 limit
    "The plug-in asked for ^0 bytes for block ^2, more than the limit of ^1 bytes."  # 11
    "The plug-in asked for ^0 bytes for block ^2, within the limit of ^1 bytes, but they could not be had."  # 12
    "The plug-in asked for ^0 bytes for block ^2."     # 13 no limit known
    ""                                                 # 14
    "scalar"                                           # 15 channel kinds of item 19
    "three-component"                                  # 16
    "colour"                                           # 17
    "other"                                            # 18
    "Channel \"^0\" (id ^1) does not take values of type ^2: it is a ^3 channel."  # 19 a value type that does not fit
    "^0The plug-in cannot be asked what it handles: its library has no entry.^1"  # 20 'CHEK'
    "^0The plug-in cannot be started: its library has no entry.^1"               # 21 'INIT'
    "^0The plug-in could not be started.^1"                                       # 22
    "" ""                                                                         # 23-24
    "^0The plug-in cannot describe itself: its library has no entry.^1"          # 25 'INFO'
    "^0The plug-in could not describe itself.^1"                                  # 26
    "^0The plug-in's settings cannot be shown: its library has no entry.^1"      # 27 'INTF'
    "^0The plug-in's settings could not be shown.^1"                              # 28
    "^0The plug-in's channels cannot be declared: its library has no entry.^1"   # 29 'ICHN'
    "^0The plug-in's channels could not be declared.^1"                           # 30
    "^0The plug-in's channels cannot be loaded: its library has no entry.^1"     # 31 'LCHN'
    "^0The plug-in's channels could not be loaded.^1"                             # 32
    "^0The plug-in cannot take the changed channels: its library has no entry.^1"  # 33 'UCHN'
    "^0The plug-in could not take the changed channels.^1"                        # 34
    "^0The plug-in's transforms cannot be set: its library has no entry.^1"      # 35 'SETM'
    "^0The plug-in's transforms could not be set.^1"                              # 36
    "^0The plug-in's geometry cannot be made: its library has no entry.^1"       # 37 'GENM'
    "^0The plug-in's geometry could not be made.^1"                               # 38
    "" "" "" ""                                                                   # 39-42
    "The key times were not applied."                                             # 43 10003
    "An error occurred while the key times were applied."                         # 44 10004
}

# Prompts of the file and folder choosers.
resource 'STR#' 25126 {
    "Open an image:"                         # 1 images
    "Open a texture image or shader:"        # 2
    "Open the image to project:"             # 3
    "Open a project or scene:"               # 4
    "Merge a project or scene:"              # 5
    "Open a model file:"                     # 6
    "Open a sound:"                          # 7 (sounds use 8)
    "Open a sound file:"                     # 8
    "Open a motion file:"                    # 9
    "Open an envelope:"                      # 10
    "Open a material:"                       # 11
    "Where is the plug-in?"                  # 12
    "Where is the program?"                  # 13 a program of the suite not found
    "Choose the folder for rendered images:" # 14 the output folders of the preferences
    "Choose the folder for rendered movies:" # 15
    "Choose the folder of the imported scenes' contents:"  # 16
    "Choose the folder for the radiosity solution:"  # 17 the radiosity dialog
    "Open a radiosity solution:"             # 18
    "Choose a layer shader:"                 # 19 the render dialog's add-shader button
    "Where is the model \"^0\"?"             # 20 ^0 the model file's name
    "Where is the texture \"^0\"?"           # 21 ^0 the texture's name
    "Where is the plug-in \"^0\"?"           # 22 ^0 the plug-in's name
    "Where is the image \"^0\"?"             # 23 ^0 the image's name
    "Where is the photon-map file of \"^0\"?"  # 24 ^0 the light's name
    "Import models:"                         # 25 the model import
    "Import point tracks:"                   # 26 the camera dialog's Add with Control
}

# The icons of the plug-in gallery items: normal and selected.
resource 'cicn' 20000 { png "art/plugin_socket.png" }
resource 'cicn' 20001 { png "art/plugin_socket_selected.png" }
