# The material preview ball's tables, computed by the resource compiler.
resource 'ALPH' 0 { sphere }
resource 'MRRR' 0 { sphere }
resource 'NORM' 0 { sphere }
resource 'HILI' 0 { sphere }
