korvo_add_benchmark(PhysicsBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/PhysicsBenchmark.cpp LIBS KorvoPhysics)
