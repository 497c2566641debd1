korvo_add_fuzzer(FuzzJsonTextCheck SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/JsonTextCheck.cpp LIBS KorvoCore
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzJsonText)
