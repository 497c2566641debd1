error(setmetatable({}, {__tostring = function() return tostring(nil) end}))
