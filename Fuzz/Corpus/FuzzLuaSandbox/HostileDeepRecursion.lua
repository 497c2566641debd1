local function Deeper() return 1 + Deeper() end return Deeper()
