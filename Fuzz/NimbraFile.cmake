korvo_add_fuzzer(FuzzNimbraFile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/NimbraFile.cpp LIBS KorvoCore
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzNimbraFile)
