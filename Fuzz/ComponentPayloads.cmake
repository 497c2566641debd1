korvo_add_fuzzer(FuzzComponentPayloads SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ComponentPayloads.cpp LIBS KorvoAssets
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzComponentPayloads)
