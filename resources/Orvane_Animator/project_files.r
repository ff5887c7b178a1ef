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
    # 31-37 the GoZ settings
    "GoZ is present; its current project folder is \"^0\"."        # 31 ^0 the project folder
    "This program is registered with GoZ in \"^0\"."               # 32 ^0 the program's bridge folder
    "This program is not registered with GoZ, or is registered for another copy. Install registers it."  # 33
    "GoZ was not found: there is no folder \"^0\"."                # 34 ^0 the bridge root
    "GoZ has no usable project folder in \"^0\"."                  # 35 ^0 the bridge root
    "This program is now registered with GoZ in \"^0\"."           # 36 ^0 the program's bridge folder
    "The GoZ registration could not be written."                     # 37
    "This file contains items that cannot be imported. They will be left out."  # 38 the art importer's note
}
