coroutine.wrap(function() local Big = ('x'):rep(1 << 23) while true do local Twice = Big .. Big end end)()
