for Round = 1, math.maxinteger do local Nothing = (''):rep(math.maxinteger) end
