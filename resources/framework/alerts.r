# The pictures of the standard alerts and message boxes, which every
# program's resource file includes.
resource 'cicn' 30000 { png "pictures/warning.png" }   # warnings and questions
resource 'cicn' 30001 { png "pictures/error.png" }     # errors
resource 'argb' 140 { png "pictures/message.png" }     # the message box
resource 'argb' 142 { png "pictures/question.png" }    # questions and the about box

# The range check's message: the field's name, the lowest and the highest value.
resource 'STR#' 14 {
    "The value of ^0 must lie between ^1 and ^2."
}
