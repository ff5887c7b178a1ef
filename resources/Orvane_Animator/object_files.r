# Folder names of the object files' upkeep.

resource 'STR#' 30001 {
    "" "" "" "" "" ""            # 1-6
    "Old Model Files"            # 7 the folder that keeps model files as they were before an update
}
