while true do local Big = ('x'):rep(1 << 24) end
