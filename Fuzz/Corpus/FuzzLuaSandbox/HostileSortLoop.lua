local Values = {} for Index = 1, 1e5 do Values[Index] = -Index end while true do table.sort(Values) end
