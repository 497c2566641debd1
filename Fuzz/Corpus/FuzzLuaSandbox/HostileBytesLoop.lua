local Text = ('x'):rep(1 << 16) while true do Text:byte(1, -1) end
