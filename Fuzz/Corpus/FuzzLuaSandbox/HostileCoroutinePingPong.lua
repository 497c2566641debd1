local Next = coroutine.wrap(function() while true do coroutine.yield() end end) while true do Next() end
