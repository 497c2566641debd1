korvo_add_fuzzer(FuzzCollisionFile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/CollisionFile.cpp LIBS KorvoPhysics
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzCollisionFile)
