korvo_add_fuzzer(FuzzGameSettings SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/GameSettings.cpp LIBS KorvoGame
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzGameSettings)
