korvo_add_fuzzer(FuzzMaterialFile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/MaterialFile.cpp LIBS KorvoAssets
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzMaterialFile)
