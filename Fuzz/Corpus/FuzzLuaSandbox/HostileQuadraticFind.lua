return ('a'):rep(1e5):find('.-b')
