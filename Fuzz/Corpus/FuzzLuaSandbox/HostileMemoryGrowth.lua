local Kept, Block = {}, ('x'):rep(1 << 20) while true do Kept[#Kept + 1] = Block .. #Kept end
