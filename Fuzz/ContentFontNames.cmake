# The editor is not part of fuzz builds, so the font name reader's one source is built here.
korvo_add_fuzzer(FuzzContentFontNames
	SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ContentFontNames.cpp
	       ${CMAKE_SOURCE_DIR}/Editor/Source/KorvoEditorUi/Private/Content/FontFileInfo.cpp
	LIBS KorvoCore
	SEEDS /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF)
target_include_directories(FuzzContentFontNames PRIVATE ${CMAKE_SOURCE_DIR}/Editor/Source/KorvoEditorUi/Public)
