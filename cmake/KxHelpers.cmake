# Helpers shared by every library folder.
#
# Each library keeps its public headers in <dir>/include/<name>/, its sources in <dir>/src/ and
# its tests in <dir>/tests/. Sources and tests are collected by pattern so that adding a file
# needs no edit here.

set(KX_PEERS_DIR ${CMAKE_SOURCE_DIR}/testing/peers)
set(KX_RESOURCES_DIR ${CMAKE_SOURCE_DIR}/resources)

# kx_add_library(<target> <SHARED|STATIC> [HIDDEN] [SOURCE_DIR <dir>] [EXCLUDE <dirs...>]
#                [LINK <libs...>])
# Sources are every .cpp/.c below <dir> (default src/), leaving out the folders named in EXCLUDE
# (relative to the library folder), so one library folder can hold a plain-logic library in a
# sub-folder of src/ beside the library that uses it.
# The sources are compiled once into <target>-objects, which makes the library and is what the
# library's own tests link, so tests reach internals that the library does not export.
# HIDDEN: the library exports only what its public headers declare (each public header wraps its
# declarations in "#pragma GCC visibility push(default)" ... "pop"); everything in src/, test
# seams included, stays inside it.
function(kx_add_library target kind)
    cmake_parse_arguments(ARG "HIDDEN" "SOURCE_DIR" "LINK;EXCLUDE" ${ARGN})
    if(NOT ARG_SOURCE_DIR)
        set(ARG_SOURCE_DIR src)
    endif()
    set(source_dir ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SOURCE_DIR})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${source_dir}/*.cpp ${source_dir}/*.c)
    foreach(excluded ${ARG_EXCLUDE})
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${excluded}/")
    endforeach()
    if(NOT sources)
        message(STATUS "${target}: no sources yet, skipped")
        return()
    endif()
    add_library(${target}-objects OBJECT ${sources})
    target_include_directories(${target}-objects
        PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
        PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    if(ARG_HIDDEN)
        set_target_properties(${target}-objects PROPERTIES CXX_VISIBILITY_PRESET hidden
            C_VISIBILITY_PRESET hidden)
    endif()
    add_library(${target} ${kind} $<TARGET_OBJECTS:${target}-objects>)
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
    if(ARG_LINK)
        target_link_libraries(${target}-objects ${ARG_LINK})
        target_link_libraries(${target} ${ARG_LINK})
    endif()
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target})
endfunction()

# kx_add_gui_library(<target> <SHARED|STATIC> ...): kx_add_library for a library that needs Qt
# Widgets or Qt Gui. Does nothing when KX_BUILD_GUI is OFF (the sanitizer build).
function(kx_add_gui_library target kind)
    if(KX_BUILD_GUI)
        kx_add_library(${target} ${kind} ${ARGN})
    endif()
endfunction()

# kx_add_tests(<library target> [GUI] [TEST_DIR <dir>] [LINK <libs...>])
# One GoogleTest program per library, <library target>-tests, from every <dir>/*.cpp (default
# tests/, not recursive). Tests find their data and peers through the KX_SOURCE_DIR, KX_PEERS_DIR
# and KX_RESOURCES_DIR definitions.
# Every program links kx-test-support (testing/support: temporary folders, peer processes, test
# certificates, the Python runner).
# GUI: the program's main() comes from kx-test-support-gui (testing/support), which makes the Qt
# application before the first test; otherwise it is GoogleTest's own.
function(kx_add_tests libtarget)
    cmake_parse_arguments(ARG "GUI" "TEST_DIR" "LINK" ${ARGN})
    if(NOT ARG_TEST_DIR)
        set(ARG_TEST_DIR tests)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_TEST_DIR}/*.cpp)
    if(NOT sources OR NOT TARGET ${libtarget})
        return()
    endif()
    set(test_target ${libtarget}-tests)
    add_executable(${test_target} ${sources})
    # The library's objects, not the library: tests reach internals it does not export.
    if(ARG_GUI)
        set(test_main kx-test-support-gui)
    else()
        set(test_main GTest::gtest_main)
    endif()
    target_link_libraries(${test_target} PRIVATE ${libtarget}-objects GTest::gtest GTest::gmock
        kx-test-support ${test_main} ${ARG_LINK})
    target_include_directories(${test_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
        ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_TEST_DIR})
    target_compile_definitions(${test_target} PRIVATE
        KX_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        KX_PEERS_DIR="${KX_PEERS_DIR}"
        KX_RESOURCES_DIR="${KX_RESOURCES_DIR}"
        KX_PYTHON="${Python3_EXECUTABLE}")
    set_target_properties(${test_target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${test_target} NO_PRETTY_TYPES NO_PRETTY_VALUES
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 60)
endfunction()

# kx_add_gui_tests(<library target> ...): kx_add_tests for a GUI library, with the GUI test main;
# nothing when KX_BUILD_GUI is OFF.
function(kx_add_gui_tests libtarget)
    if(KX_BUILD_GUI)
        kx_add_tests(${libtarget} GUI ${ARGN})
    endif()
endfunction()
