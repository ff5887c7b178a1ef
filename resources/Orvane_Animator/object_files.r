# Folder names of the object files' upkeep.

resource 'STR#' 30001 {
    "TW Sockets"                 # 1 plug-ins
    "Scripts"                    # 2
    "Materials"                  # 3 material files
    "TW Shaders"                 # 4 shaders and layer shader sets
    "Environments"               # 5
    "View Icons"                 # 6 display models of the view icons
    "Old Model Files"            # 7 the folder that keeps model files as they were before an update
    "Documentation"              # 8 the manual
    "Objects"                    # 9 the default search paths, relative to the project: objects
    "Textures"                   # 10 texture and reflection maps
    "Reflections"                # 11 reflection maps
    "Sounds"                     # 12 sounds
    "Shaders"                    # 13 shaders
    "Plug-ins"                   # 14 plug-ins
    ""                           # 15
    "^0"                         # 16 the folder of a scene import's converted files: ^0 the project's name
    "^0_^1"                      # 17 the same when taken: ^1 a number of three digits
    "Photon Maps"                # 18 photon maps
}
