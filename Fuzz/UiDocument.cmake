korvo_add_fuzzer(FuzzUiDocument
	SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/UiDocument.cpp
	LIBS KorvoUI
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzUiDocument)
