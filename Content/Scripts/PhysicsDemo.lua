-- Keeps the boxes falling: one that leaves the floor drops again from above, and Space throws
-- every box up. Escape quits.
local PhysicsDemo = {}

function PhysicsDemo:OnStart()
	self.boxes = {}
	for index = 0, 15 do
		local box = korvo.entity.find("Box " .. index)
		if box then
			table.insert(self.boxes, box)
		end
	end
end

function PhysicsDemo:OnUpdate(dt)
	if korvo.input.pressed("Escape") then
		korvo.quit()
	end
	local throw = korvo.input.pressed("Space")
	for _, box in ipairs(self.boxes) do
		local p = korvo.get(box, "Transform", "Position")
		if p.y < -10 then
			korvo.set(box, "Transform", "Position", korvo.vec3(math.random() * 4 - 2, 8, math.random() * 4 - 2))
			korvo.set(box, "RigidBody", "Velocity", korvo.vec3(0, 0, 0))
		elseif throw then
			korvo.physics.apply_impulse(box, korvo.vec3(math.random() * 2 - 1, 6, math.random() * 2 - 1))
		end
	end
end

return PhysicsDemo
