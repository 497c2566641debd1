korvo_add_benchmark(SkinningBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SkinningBenchmark.cpp LIBS KorvoAssets)
