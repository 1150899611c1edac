# Helpers shared by every library folder.
#
# Each library keeps its public headers in <dir>/include/<name>/, its sources in <dir>/src/ and
# its tests in <dir>/tests/. Sources and tests are collected by pattern so that adding a file
# needs no edit here.

set(KX_PEERS_DIR ${CMAKE_SOURCE_DIR}/testing/peers)
set(KX_RESOURCES_DIR ${CMAKE_SOURCE_DIR}/resources)

# kx_add_library(<target> <SHARED|STATIC> [LINK <libs...>])
function(kx_add_library target kind)
    cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
    if(NOT sources)
        message(STATUS "${target}: no sources yet, skipped")
        return()
    endif()
    add_library(${target} ${kind} ${sources})
    target_include_directories(${target}
        PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
        PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    if(ARG_LINK)
        target_link_libraries(${target} ${ARG_LINK})
    endif()
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target})
endfunction()

# kx_add_tests(<library target> [LINK <libs...>])
# One GoogleTest program per library, from every tests/*.cpp. Tests find their data and peers
# through the KX_SOURCE_DIR, KX_PEERS_DIR and KX_RESOURCES_DIR definitions.
function(kx_add_tests libtarget)
    cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(NOT sources OR NOT TARGET ${libtarget})
        return()
    endif()
    set(test_target ${libtarget}-tests)
    add_executable(${test_target} ${sources})
    target_link_libraries(${test_target} PRIVATE ${libtarget} GTest::gtest GTest::gmock
        GTest::gtest_main ${ARG_LINK})
    target_include_directories(${test_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
        ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_compile_definitions(${test_target} PRIVATE
        KX_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        KX_PEERS_DIR="${KX_PEERS_DIR}"
        KX_RESOURCES_DIR="${KX_RESOURCES_DIR}"
        KX_PYTHON="${Python3_EXECUTABLE}")
    set_target_properties(${test_target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${test_target}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 60)
endfunction()
