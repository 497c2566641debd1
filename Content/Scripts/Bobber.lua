-- Moves its entity up and down and turns it; the demo's sign that scripts run.
local Bobber = {}

function Bobber:OnStart()
	self.base = korvo.get(self.entity, "Transform", "Position")
	self.time = 0
end

function Bobber:OnUpdate(dt)
	self.time = self.time + dt
	local p = self.base
	korvo.set(self.entity, "Transform", "Position", korvo.vec3(p.x, p.y + 0.5 * math.sin(self.time * 2), p.z))
end

function Bobber:OnCollision(other)
	korvo.log("The bobbing cube was hit")
end

return Bobber
