# Fails when LIBRARY exports a test seam (a symbol whose name holds "ForTesting") or an internal
# of the AES code (namespace kxl::aes: tables, IV generator).
# cmake -DLIBRARY=... -DNM=... -P this file
execute_process(COMMAND ${NM} -DC --defined-only ${LIBRARY}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot read the symbols of ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]*(ForTesting|kxl::aes::)[^\n]*" seams "${symbols}")
if(seams)
    message(FATAL_ERROR "${LIBRARY} exports test seams or internals:\n${seams}")
endif()
message(STATUS "${LIBRARY}: no test seams exported")
