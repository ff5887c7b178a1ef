# The document types the program registers with the desktop: the count,
# then for each type its extension, icon index and description.

resource 'STR#' 2110 {
    "4"
    ".prj"
    "1"
    "Orvane Animator Project"
    ".img"
    "2"
    "Orvane Animator Image"
    ".fac"
    "3"
    "Orvane Animator Model"
    ".fact"
    "3"
    "Orvane Animator Model"
}
