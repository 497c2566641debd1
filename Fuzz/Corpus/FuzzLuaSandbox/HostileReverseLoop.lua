local Text = ('x'):rep(1 << 20) while true do Text:reverse() end
