local ok = pcall(function() while true do end end)
return coroutine.wrap(function() return pcall(function() repeat until false end) end)()
