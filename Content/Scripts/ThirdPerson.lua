-- Walks its entity with the arrow keys or WASD and jumps with Space while it stands on
-- something; the main camera follows from behind and above. Escape quits.
local ThirdPerson = {}

local speed = 5
local jumpSpeed = 6
local cameraOffset = korvo.vec3(0, 4, 8)

function ThirdPerson:OnStart()
	self.camera = korvo.camera.main()
end

function ThirdPerson:OnUpdate(dt)
	if korvo.input.pressed("Escape") then
		korvo.quit()
	end
	local x = korvo.input.axis("A", "D") + korvo.input.axis("Left", "Right")
	local z = korvo.input.axis("W", "S") + korvo.input.axis("Up", "Down")
	x = math.max(-1, math.min(1, x))
	z = math.max(-1, math.min(1, z))
	local velocity = korvo.get(self.entity, "RigidBody", "Velocity")
	local p = korvo.get(self.entity, "Transform", "Position")
	local vy = velocity.y
	if korvo.input.pressed("Space") then
		local hit = korvo.physics.raycast(korvo.vec3(p.x, p.y - 0.95, p.z), korvo.vec3(0, -1, 0), 0.2)
		if hit then
			vy = jumpSpeed
		end
	end
	korvo.set(self.entity, "RigidBody", "Velocity", korvo.vec3(x * speed, vy, z * speed))
	if self.camera then
		korvo.set(self.camera, "Transform", "Position",
			korvo.vec3(p.x + cameraOffset.x, p.y + cameraOffset.y, p.z + cameraOffset.z))
	end
end

return ThirdPerson
