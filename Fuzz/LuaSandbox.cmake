korvo_add_fuzzer(FuzzLuaSandbox SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/LuaSandbox.cpp LIBS KorvoScripting
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzLuaSandbox)
