# Marks the shader safe to call from several render threads at once.
resource 'TWMP' 128 raw {
    00000000
}
