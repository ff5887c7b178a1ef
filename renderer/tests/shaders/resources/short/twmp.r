# A 'TWMP' 128 of two bytes: not a valid mark.
resource 'TWMP' 128 raw {
    0000
}
