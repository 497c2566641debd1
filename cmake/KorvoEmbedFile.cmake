# korvo_embed_file(<target> <symbol> <file>)
# Compiles the bytes of a file into the target as
#   extern const unsigned char <symbol>[]; extern const std::size_t <symbol>Size;
# regenerated whenever the file changes.
set(KORVO_EMBED_FILE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/KorvoEmbedFileScript.cmake")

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
	target_sources(${TARGET} PRIVATE "${output}")
endfunction()
