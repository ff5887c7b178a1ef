# Texts of the project files: opening, merging and saving projects, and the
# names of the small settings files kept beside the preferences.

resource 'STR#' 30003 {
    "Animator Prefs.prf"        # 1 the preferences file's oldest name
    "Animator Prefs ^0.prf"     # 2 its numbered older names
    "Reopen Project"            # 3 the link file's older name
    "Recent Projects"           # 4 the recent-files list's older name
    "Animator Preferences ^0.prf"  # 5 the preferences file, ^0 the naming generation
    "Reopen Project Link"       # 6 the link file
    "Recent Project List"       # 7 the recent-files list
}

resource 'STR#' 10001 {
    "" "" "" "" "" "" "" "" "" ""  # 1-10
    "" "" "" "" "" "" "" "" "" ""  # 11-20
    "" "" "" "" "" "" "" "" ""     # 21-29
    "\"^0\" is not a valid object file; the project cannot be opened."  # 30 ^0 the model file's name
}
