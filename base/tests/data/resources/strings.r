# Resources the base library's tests read from base_tests.rsrc.

resource 'STR#' 14 {
    "Open the door"
    "Second entry"
    ""
    "Ünïcödé bytes stay as written"
}

resource 'TABL' 128 {
    default -1
    entries 10 20 30 20
}
