local M = { RunWhilePaused = true }
function M:OnStart() self.n = 0 end
function M:OnUpdate(dt) self.n = self.n + dt end
function M:OnAnimationEvent(name) self.last = name end
return M
