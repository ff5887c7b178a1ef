# A resource file without the mark.
resource 'TWMP' 129 raw {
    00000000
}
