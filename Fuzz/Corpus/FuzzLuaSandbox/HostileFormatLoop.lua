local Text = ('x'):rep(1 << 20) while true do string.format('%s', Text) end
