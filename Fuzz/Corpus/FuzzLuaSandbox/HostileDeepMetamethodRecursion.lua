return setmetatable({}, {__index = function(Self, Key) return Self[Key] end}).Key
