korvo_add_fuzzer(FuzzImageDecoding SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ImageDecoding.cpp LIBS KorvoAssets
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzImageDecoding)
