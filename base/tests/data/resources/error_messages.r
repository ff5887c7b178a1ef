# Error-message tables for the base library's tests: overlapping ranges, a
# single code inside a range, and a general text with two placeholders.

resource 'MERU' 128 {
    "unknown error ^0, see ^0"
}

resource 'MERR' 128 {
    range -120 -100 "memory trouble"
    range -110 -105 "later overlapping range"
    range 5 5 "positive single-code range"
}

resource 'MERC' 128 {
    code -108 "out of memory"
    code 5 "single code beats its range"
}
