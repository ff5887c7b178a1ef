# A 'TWMP' 128 of 1: not safe on several threads.
resource 'TWMP' 128 raw {
    00000001
}
