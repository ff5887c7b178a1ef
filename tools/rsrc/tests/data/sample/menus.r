# Two files of one program: read in name order, compiled into one map.
resource 'STR#' 14 {
    "Open…"
    "Save \"as\" copy"   # escapes stay exact
    "Tab\there"
}

resource 'vers' 1 {
    version 4.5.1
    stage beta
    prerelease 3
    region 0
    short "4.5.1b3"
    long "4.5.1b3, Orvane"
}
