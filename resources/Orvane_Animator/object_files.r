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
}
