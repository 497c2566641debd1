korvo_add_fuzzer(FuzzJsonText SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/JsonText.cpp LIBS KorvoCore
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzJsonText)
target_include_directories(FuzzJsonText PRIVATE ${CMAKE_SOURCE_DIR}/Engine/Source/KorvoCore/Private)
