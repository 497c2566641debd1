# Every test file parses GoogleTest and much the same standard and third-party headers, which is
# most of its compile: each kind of test program (the engine's, the editor areas') shares one
# precompiled copy of them. A precompiled header is only used by files built with the same flags,
# so each copy is made by a target of its own, compiled as a test program is. It is a set of objects,
# not a program: a program would link every library it uses first, and the test programs' compiles,
# which wait for their copy, would then wait for all of those.
if(KORVO_FUZZ)
	return()
endif()

# The optimised tree tests optimised libraries; the tests' own code, most of that tree's compile,
# is built at -O1, which compiles it a quarter faster. The holder of the copy matches its users.
set(korvo_test_optimisation $<$<CONFIG:RelWithDebInfo,Release>:-O1>)

function(korvo_add_test_headers NAME HEADER)
	add_library(${NAME} OBJECT "${CMAKE_SOURCE_DIR}/cmake/TestHeaders/Holder.cpp")
	# Compiled as a program's code is (a copy made for a library's is refused by a program's files).
	if(CMAKE_POSITION_INDEPENDENT_CODE)
		set_target_properties(${NAME} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
		target_compile_options(${NAME} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
	endif()
	target_link_libraries(${NAME} PRIVATE ${ARGN} KorvoWarnings GTest::gtest GTest::gmock)
	target_compile_options(${NAME} PRIVATE ${korvo_test_optimisation})
	target_precompile_headers(${NAME} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/TestHeaders/${HEADER}")
endfunction()

# korvo_use_test_headers(<test program> <holder>)
# GCC 12 no longer treats what it reads from a precompiled copy as system headers, so its bounds
# and overflow checks report libstdc++'s inlined string code in a test (as they do at -O3, see
# KorvoWarnings); the engine and editor libraries, built without the copy, keep them.
#
# A test program's files compile eight to a unit: each file's own code is small beside the templates
# of GoogleTest and the standard library it instantiates, which a unit instantiates once for all
# eight (about two fifths less compile). So a file's helpers in an unnamed namespace need names of
# their own within its program, and GCC, which takes every file of a unit but the first for a
# header, must not count a fixture in an unnamed namespace as a header's type.
function(korvo_use_test_headers TARGET HOLDER)
	target_precompile_headers(${TARGET} REUSE_FROM ${HOLDER})
	target_compile_options(${TARGET} PRIVATE ${korvo_test_optimisation})
	set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
	if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
		target_compile_options(${TARGET} PRIVATE -Wno-subobject-linkage)
		if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
			target_compile_options(${TARGET} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
		endif()
	endif()
endfunction()

korvo_add_test_headers(KorvoEngineTestHeaders EngineTestHeaders.h fmt::fmt KorvoGlm)

# korvo_test_runs_program(<test program> <program> <definition>)
# The test program runs that program, whose path it is given as the definition. Its link waits for
# the program, not its compiles: a dependency between the targets would hold every compile of the
# test program until the program and all it links were built (Ninja takes the file as it is).
function(korvo_test_runs_program TARGET PROGRAM DEFINITION)
	target_compile_definitions(${TARGET} PRIVATE ${DEFINITION}="$<TARGET_FILE:${PROGRAM}>")
	set_property(TARGET ${TARGET} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${PROGRAM}>)
endfunction()
