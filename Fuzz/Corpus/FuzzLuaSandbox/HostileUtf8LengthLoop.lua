local Text = ('x'):rep(1 << 20) while true do utf8.len(Text) end
