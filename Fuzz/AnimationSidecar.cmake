korvo_add_fuzzer(FuzzAnimationSidecar SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/AnimationSidecar.cpp LIBS KorvoAssets
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzAnimationSidecar)
