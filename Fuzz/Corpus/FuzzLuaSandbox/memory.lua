local t = {}
local ok = pcall(function() for i = 1, 1e7 do t[i] = string.rep('x', i % 100) end end)
return { t = #t, s = utf8.char(72, 228), f = string.format('%q', 1 / 3) }
