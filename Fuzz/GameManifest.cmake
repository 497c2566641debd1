korvo_add_fuzzer(FuzzGameManifest SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/GameManifest.cpp LIBS KorvoGame
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzGameManifest)
