# Fails when LIBRARY's dynamic symbol table lacks one of EXPORTS (defined, unmangled symbols).
# Run by kx_add_screen after each link: cmake -DLIBRARY=... -DNM=... -DEXPORTS=a;b -P this file
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot read the symbols of ${LIBRARY}")
endif()
foreach(name IN LISTS EXPORTS)
    if(NOT symbols MATCHES "[ \t][TtWi] ${name}\n")
        message(FATAL_ERROR "${LIBRARY} does not export ${name}")
    endif()
endforeach()
