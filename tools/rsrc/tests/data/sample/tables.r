resource 'TABL' 128 preload {
    default -1
    entries 10 20 0x7FFFFFFF -5
}

resource 'PICT' -4000 attributes 0x30 raw {
    00010203 DEADBEEF
    FF
}
