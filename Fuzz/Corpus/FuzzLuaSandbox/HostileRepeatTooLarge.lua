return ('x'):rep(math.maxinteger)
