# Every test file parses GoogleTest and much the same standard and third-party headers, which is
# most of its compile: each kind of test program (the engine's, the editor areas') shares one
# precompiled copy of them. A precompiled header is only used by files built with the same flags,
# so each copy is made by a program of its own, as a test program is built.
if(KORVO_FUZZ)
	return()
endif()

function(korvo_add_test_headers NAME HEADER)
	add_executable(${NAME} "${CMAKE_SOURCE_DIR}/cmake/TestHeaders/Holder.cpp")
	target_link_libraries(${NAME} PRIVATE ${ARGN} KorvoWarnings GTest::gtest GTest::gmock)
	target_precompile_headers(${NAME} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/TestHeaders/${HEADER}")
endfunction()

# korvo_use_test_headers(<test program> <holder>)
# GCC 12 no longer treats what it reads from a precompiled copy as system headers, so its bounds
# and overflow checks report libstdc++'s inlined string code in a test (as they do at -O3, see
# KorvoWarnings); the engine and editor libraries, built without the copy, keep them.
function(korvo_use_test_headers TARGET HOLDER)
	target_precompile_headers(${TARGET} REUSE_FROM ${HOLDER})
	if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
		target_compile_options(${TARGET} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
	endif()
endfunction()

korvo_add_test_headers(KorvoEngineTestHeaders EngineTestHeaders.h fmt::fmt KorvoGlm)
