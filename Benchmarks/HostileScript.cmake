korvo_add_benchmark(HostileScriptBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/HostileScriptBenchmark.cpp
	LIBS KorvoScripting)
target_include_directories(HostileScriptBenchmark PRIVATE ${CMAKE_SOURCE_DIR}/Engine/Source/KorvoScripting/Tests)
