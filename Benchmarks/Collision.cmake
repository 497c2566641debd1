korvo_add_benchmark(CollisionBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/CollisionBenchmark.cpp LIBS KorvoPhysics)
