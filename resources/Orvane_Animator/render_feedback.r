# Questions, status lines and progress texts of the render hand-off.  Items
# no code shows yet are left empty.

resource 'STR#' 25103 {
    "" "" "" "" "" "" "" "" "" ""  # 1-10
    "" "" "" "" "" "" "" "" ""  # 11-19
    "Updating old model files"  # 20
    "" "" "" "" "" "" "" "" "" ""  # 21-30
    "A radiosity solution is still being imported. Wait for it, stop the render, or render with the solution as it is now?"  # 31 buttons: Wait, Stop, Cancel
    "The radiosity import has not finished yet. Go on waiting?"  # 32
}

resource 'STR#' 25107 {
    "" "" "" "" "" "" "" "" "" ""  # 1-10
    "Writing the render job"  # 11
    ""  # 12
    "Generating plug-in geometry"  # 13 a model plug-in regenerates its group
}

resource 'STR#' 25108 {
    "" "" ""  # 1-3
    "Frame"  # 4
    ""  # 5
    "Model file"  # 6 the unit of bringing model files up to date
    "" "" "" "" ""  # 7-11
    "Group"  # 12 the unit of relinking groups and loading their meshes
}

resource 'STR#' 25109 {
    "" "" "" "" "" "" "" "" "" ""  # 1-10
    "" "" "" "" "" "" "" "" ""  # 11-19
    "Updating old model files"  # 20
    "Relinking model files"  # 21
    "Loading models"  # 22
    "" "" "" "" ""  # 23-27
    "Writing the render job"  # 28
}
