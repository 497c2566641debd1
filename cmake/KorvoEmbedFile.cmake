# korvo_embed_file(<target> <symbol> <file>)
# Compiles the bytes of a file into the target as
#   extern const unsigned char <symbol>[]; extern const std::size_t <symbol>Size;
# regenerated whenever the file changes.
set(KORVO_EMBED_FILE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/KorvoEmbedFileScript.cmake")

# korvo_add_generated_sources(<target> <files>)
# Sources a build step writes (embedded files, shaders as word arrays) compile in a set of objects
# of their own that uses no library, and the target takes those objects. A target's own build
# steps wait until every library it links is built, so written there they would hold back its
# compiles, and those of everything that uses it, until then (on a busy machine, minutes of a
# build spent at a few compiles at once).
function(korvo_add_generated_sources TARGET)
	set(holder ${TARGET}Generated)
	if(NOT TARGET ${holder})
		add_library(${holder} OBJECT)
		target_link_libraries(${holder} PRIVATE KorvoWarnings)
		get_target_property(excluded ${TARGET} EXCLUDE_FROM_ALL)
		if(excluded)
			set_target_properties(${holder} PROPERTIES EXCLUDE_FROM_ALL ON)
		endif()
		target_sources(${TARGET} PRIVATE $<TARGET_OBJECTS:${holder}>)
	endif()
	target_sources(${holder} PRIVATE ${ARGN})
endfunction()

function(korvo_embed_file TARGET SYMBOL FILE)
	if(NOT EXISTS "${FILE}")
		message(FATAL_ERROR "The file '${FILE}' to embed as ${SYMBOL} does not exist (run scripts/setup).")
	endif()
	set(output "${CMAKE_CURRENT_BINARY_DIR}/${TARGET}Embedded/${SYMBOL}.cpp")
	add_custom_command(OUTPUT "${output}"
		COMMAND ${CMAKE_COMMAND} -DINPUT=${FILE} -DOUTPUT=${output} -DSYMBOL=${SYMBOL} -P "${KORVO_EMBED_FILE_SCRIPT}"
		DEPENDS "${FILE}" "${KORVO_EMBED_FILE_SCRIPT}"
		COMMENT "Embedding ${SYMBOL}"
		VERBATIM)
	korvo_add_generated_sources(${TARGET} "${output}")
endfunction()
