return io.open('save.txt', 'w')
