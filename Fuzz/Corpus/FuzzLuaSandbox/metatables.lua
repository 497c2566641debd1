local deep = setmetatable({}, {__index = function(t, k) return k end})
local e = setmetatable({}, {__tostring = function() return 'e' end, __close = function() end})
do local guard <close> = e end
return setmetatable({}, {__index = deep})
