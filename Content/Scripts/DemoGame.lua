-- Shows the demo's heads-up screen, Escape quits and R reloads the scene.
local DemoGame = {}

function DemoGame:OnStart()
	korvo.ui.show("Hud")
end

function DemoGame:OnUpdate(dt)
	if korvo.input.pressed("Escape") then
		korvo.quit()
	elseif korvo.input.pressed("R") then
		korvo.scene.reload()
	end
end

return DemoGame
