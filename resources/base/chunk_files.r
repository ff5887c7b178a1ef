# The questions of the chunk-file reader.  Entry 3 is asked when a part of a
# document that should hold chunks holds none: its first "^0" becomes the id
# of the chunk read last, the second that chunk's form type.  Entries 1 and 2
# are not used.

resource 'STR#' 1 {
    ""
    ""
    "Nothing follows the chunk \"^0\" of the form \"^0\" in this document. Go on reading it?"
}
