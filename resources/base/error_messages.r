# Error-message tables of the base library, carried by every GUI program's
# resource file.  A text is the reason in a sentence such as "Could not save
# the document because ^0.": lower case, no full stop, at most 63 bytes.
# Single codes win over ranges; among ranges the first that holds a code wins.

resource 'MERU' 128 {
    "an unexpected error occurred (error ^0)"
}

resource 'MERC' 128 {
    code -1 "the resource's data is damaged"
    code -33 "the folder is full"
    code -34 "the disk is full"
    code -35 "the volume could not be found"
    code -36 "of an input or output error"
    code -37 "the name is not valid"
    code -38 "the file is not open"
    code -39 "the end of the file was reached unexpectedly"
    code -40 "of an attempt to position before the start of the file"
    code -42 "too many files are open"
    code -43 "the file could not be found"
    code -44 "the disk is write-protected"
    code -45 "the file is locked"
    code -46 "the volume is locked"
    code -47 "the file is in use"
    code -48 "a file with that name already exists"
    code -49 "the file is already open for writing"
    code -51 "the file reference is not valid"
    code -53 "the volume is not available"
    code -54 "you do not have permission to open the file"
    code -61 "you do not have permission to write the file"
    code -108 "there is not enough memory"
    code -109 "a memory block was missing"
    code -111 "a memory block was released twice"
    code -120 "the folder could not be found"
    code -192 "a resource could not be found"
    code -193 "the resource file could not be opened"
    code -199 "a resource could not be found"
}

resource 'MERR' 128 {
    range -61 -33 "of a problem with the disk or the file"
    range -127 -108 "of a problem with memory"
    range -199 -185 "of a problem with the program's resources"
}
