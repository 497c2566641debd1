korvo_add_fuzzer(FuzzCubemapFile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/CubemapFile.cpp LIBS KorvoAssets
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzCubemapFile)
