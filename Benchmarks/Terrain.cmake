korvo_add_benchmark(TerrainBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/TerrainBenchmark.cpp LIBS KorvoAssets)
