korvo_add_fuzzer(FuzzSceneFile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SceneFile.cpp LIBS KorvoCore
	SEEDS ${CMAKE_SOURCE_DIR}/Engine/Source/KorvoCore/Tests/Golden ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzSceneFile)
