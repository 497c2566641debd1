korvo_add_benchmark(RegistryBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/RegistryBenchmark.cpp LIBS KorvoCore)
