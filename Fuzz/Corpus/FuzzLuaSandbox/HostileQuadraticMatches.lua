for Word in ('a'):rep(1e5):gmatch('a-b') do end
