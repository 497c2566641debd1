local Parts = {} for Index = 1, 1e5 do Parts[Index] = 'abcdefgh' end while true do table.concat(Parts) end
