# The document types the program registers with the desktop: the count,
# then for each type its extension, icon index and description.  The icon
# of index i is the picture 'argb' 2110 + i.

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

resource 'argb' 2111 { png "art/document_project.png" }
resource 'argb' 2112 { png "art/document_image.png" }
resource 'argb' 2113 { png "art/document_model.png" }
