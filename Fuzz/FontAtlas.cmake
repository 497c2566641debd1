korvo_add_fuzzer(FuzzFontAtlas
	SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/FontAtlas.cpp
	LIBS KorvoUI
	SEEDS /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF)
