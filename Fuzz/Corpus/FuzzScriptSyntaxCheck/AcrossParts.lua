local k <const> = 1
function a() end
::top::
function b() k = 2 end
goto top
x.y
function c() end
return 1
function d() end
