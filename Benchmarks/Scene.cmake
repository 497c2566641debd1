korvo_add_benchmark(SceneBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SceneBenchmark.cpp LIBS KorvoCore)
korvo_add_benchmark(SceneScaleBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SceneScaleBenchmark.cpp LIBS KorvoCore KorvoTestSupport)
korvo_add_benchmark(JsonPaddingBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/JsonPaddingBenchmark.cpp LIBS KorvoCore KorvoTestSupport)
