# Fails when the install folder DIST holds a program named in PROGRAMS (the test programs).
# cmake -DDIST=... "-DPROGRAMS=a;b" -P this file
set(found)
foreach(program ${PROGRAMS})
    if(EXISTS ${DIST}/${program})
        list(APPEND found ${program})
    endif()
endforeach()
if(found)
    message(FATAL_ERROR "${DIST} holds test programs: ${found}")
endif()
list(LENGTH PROGRAMS count)
message(STATUS "${DIST}: none of the ${count} test programs")
