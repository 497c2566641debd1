-- Shows the demo's heads-up screen; Escape quits and R reloads the scene. A reload needs one
-- scene file of the Content folder, so the hint offers R only when the world is one.
local DemoGame = {}

function DemoGame:OnStart()
	self.canReload = korvo.scene.current() ~= ""
	korvo.ui.show("Hud")
	if self.canReload then
		korvo.ui.set_text("Hud", "Title", "KORVO demo - Esc quits, R reloads")
	else
		korvo.ui.set_text("Hud", "Title", "KORVO demo - Esc quits")
	end
end

function DemoGame:OnUpdate(dt)
	if korvo.input.pressed("Escape") then
		korvo.quit()
	elseif self.canReload and korvo.input.pressed("R") then
		korvo.scene.reload()
	end
end

return DemoGame
