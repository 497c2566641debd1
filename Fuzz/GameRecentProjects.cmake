korvo_add_fuzzer(FuzzGameRecentProjects SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/GameRecentProjects.cpp LIBS KorvoGame
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzGameRecentProjects)
