korvo_add_fuzzer(FuzzAudioDecoding SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/AudioDecoding.cpp LIBS KorvoAudio
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzAudioDecoding ${CMAKE_SOURCE_DIR}/Engine/Source/KorvoAudio/Tests/Fixtures)
