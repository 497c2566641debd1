local Script = {}
local count, limit = 0, 10
function Script.Step(dt)
	count = count + dt
	for i = 1, limit do
		if i % 2 == 0 then goto continue end
		count = count + i
		::continue::
	end
end
local function helper(a, ...)
	return a, select('#', ...)
end
local names = { "a", [[
function not_code() end
]], 'b\z
       c' }
function Script:Run()
	repeat count = count - 1 until count < 0
	while count < limit do count = count + 1 end
	return helper(count)
end
do local hidden <const> = 3 end
return Script
