# The radiosity dialog's title and status texts.

resource 'STR#' 25520 {
    "Radiosity"  # 1 the dialog's title
    "No radiosity solution has been written yet."  # 2 no result file
    "Solution ^0 is ready to load."  # 3 ^0 the newer solution's id
    "Solution ^0 is in use."  # 4 ^0 the id in use
    "Solution ^0 \"^1\" is ready to load."  # 5 ^0 the newer id, ^1 the title
    "Solution ^0 \"^1\" is in use."  # 6 ^0 the id in use, ^1 the title
}
