# Helpers shared by every library folder.
#
# Each library keeps its public headers in <dir>/include/<name>/, its sources in <dir>/src/ and
# its tests in <dir>/tests/. Sources and tests are collected by pattern so that adding a file
# needs no edit here.
#
# The screen framework, the grid wrapper and the business library are laid out by feature and
# layer: src/<feature>/ holds a feature's Qt part and src/<feature>/model/ its Qt-free part, the
# tests mirror that (tests/<feature>/, tests/<feature>/model/), and the public headers are in
# include/<name>/<feature>/. LAYER model builds a library (or test program) from every model/
# folder, LAYER view from everything else, so a new feature folder needs no edit here.

set(KX_PEERS_DIR ${CMAKE_SOURCE_DIR}/testing/peers)
set(KX_RESOURCES_DIR ${CMAKE_SOURCE_DIR}/resources)

# Unity builds: the sources of a library's objects and of a test program are compiled in batches
# (of about KX_UNITY_BATCH_SIZE and KX_TEST_UNITY_BATCH_SIZE files), one translation unit per
# batch, so the headers they share (Qt, GoogleTest) are parsed once per batch instead of once per
# file. A file that cannot share a translation unit with others opts out with the source property
# SKIP_UNITY_BUILD_INCLUSION ON (kx_unity_opt_out below); the feature itself stays on.
# KX_UNITY_BUILD=OFF builds file by file, which is what a file's own compile errors are best read
# in. Files of one batch share a translation unit, so file-local names (anonymous namespaces,
# static functions, using-declarations at file scope) must differ between the files of a target:
# a helper two files need is one function in a header.
# The sizes are fixed, not cache entries, so that every build folder batches as the test command's
# clean build does and a colliding name shows in everyone's build.
option(KX_UNITY_BUILD "Compile libraries and tests in unity batches" ON)
# Source files per unity batch of a library (the least a batch holds when a library has more).
set(KX_UNITY_BATCH_SIZE 32)
# Test files are small and each parses GoogleTest, GoogleMock and often Qt Widgets: at least 32
# files per batch.
set(KX_TEST_UNITY_BATCH_SIZE 32)

# kx_use_unity_batches(<target> [BATCH_SIZE <n>]): compiles the target's sources in unity
# batches of about KX_UNITY_BATCH_SIZE files (or the size told). A batch's fixed cost (parsing the
# shared headers, compiling the inline code they all use) is the same for 3 files as for 32, so
# the files are spread evenly over as many batches as the size fits whole: 36 files make one batch
# of 36 rather than 32 and a tail of 4, 99 files three of 33. A target with more files than the
# size gets batches of at least the size and fewer than twice it. The spread is worked out once
# the whole tree is configured (kx_spread_unity_batches), since test programs get sources after
# they are made.
function(kx_use_unity_batches target)
    cmake_parse_arguments(ARG "" "BATCH_SIZE" "" ${ARGN})
    if(NOT ARG_BATCH_SIZE)
        set(ARG_BATCH_SIZE ${KX_UNITY_BATCH_SIZE})
    endif()
    if(KX_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${ARG_BATCH_SIZE} KX_UNITY_BATCH_SIZE ${ARG_BATCH_SIZE})
        set_property(GLOBAL APPEND PROPERTY KX_UNITY_TARGETS ${target})
        get_property(spread_deferred GLOBAL PROPERTY KX_UNITY_SPREAD_DEFERRED)
        if(NOT spread_deferred)
            set_property(GLOBAL PROPERTY KX_UNITY_SPREAD_DEFERRED ON)
            cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kx_spread_unity_batches)
        endif()
        # A batch #includes its .cpp files, so GCC takes a type a file keeps to itself (in an
        # anonymous namespace) for one a header declares and warns when another of the file's
        # types holds it. Compiled alone, the same file draws no warning.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# kx_spread_unity_batches(): for every target of kx_use_unity_batches, the batch size that spreads
# its C++ sources evenly over n / size batches (at least one), as kx_use_unity_batches describes.
# Sources compiled alone (kx_unity_opt_out) are not counted.
function(kx_spread_unity_batches)
    get_property(targets GLOBAL PROPERTY KX_UNITY_TARGETS)
    foreach(target ${targets})
        get_target_property(size ${target} KX_UNITY_BATCH_SIZE)
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        set(count 0)
        foreach(source ${sources})
            if(NOT source MATCHES "\\.(cpp|cxx|cc)$")
                continue()
            endif()
            if(NOT IS_ABSOLUTE ${source})
                set(source ${source_dir}/${source})
            endif()
            get_source_file_property(alone ${source} TARGET_DIRECTORY ${target}
                SKIP_UNITY_BUILD_INCLUSION)
            if(NOT alone)
                math(EXPR count "${count} + 1")
            endif()
        endforeach()
        math(EXPR batches "${count} / ${size}")
        if(batches GREATER 1)
            math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
        elseif(count GREATER size)
            set(size ${count})
        endif()
        set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${size})
    endforeach()
endfunction()

# kx_unity_opt_out(<files...>): these sources of the current folder are compiled alone.
function(kx_unity_opt_out)
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# kx_test_definitions(<test target> <NAME> <value> [<NAME> <value> ...])
# The test program's path macros (folders, helper programs, fixture libraries) as
# "#define NAME "value"" lines of one generated header, kxtest/TestPaths.h in the program's build
# folder, which every test source of the program includes first (-include). Values may hold
# generator expressions ($<TARGET_FILE:...>). Keeping them out of the command line keeps every
# test program's compile flags alike.
function(kx_test_definitions target)
    if(NOT TARGET ${target})
        return()
    endif()
    set(args ${ARGN})
    list(LENGTH args count)
    math(EXPR odd "${count} % 2")
    if(odd)
        message(FATAL_ERROR "kx_test_definitions(${target}): names and values must pair up")
    endif()
    while(args)
        list(POP_FRONT args name value)
        set_property(TARGET ${target} APPEND PROPERTY KX_TEST_DEFINITIONS
            "#define ${name} \"${value}\"")
    endwhile()
endfunction()

# The path pattern of a feature's Qt-free folder below src/ or tests/.
set(KX_MODEL_FOLDER_REGEX "/(src|tests)/[^/]+/model/")

# kx_filter_layer(<list variable> <model|view|"">): keeps the files of one layer (see above).
function(kx_filter_layer list_var layer)
    set(files ${${list_var}})
    if(layer STREQUAL "model")
        list(FILTER files INCLUDE REGEX "${KX_MODEL_FOLDER_REGEX}")
    elseif(layer STREQUAL "view")
        list(FILTER files EXCLUDE REGEX "${KX_MODEL_FOLDER_REGEX}")
    elseif(NOT layer STREQUAL "")
        message(FATAL_ERROR "LAYER must be model or view, not ${layer}")
    endif()
    set(${list_var} ${files} PARENT_SCOPE)
endfunction()

# kx_add_library(<target> <SHARED|STATIC> [HIDDEN] [SOURCE_DIR <dir>] [EXCLUDE <dirs...>]
#                [LAYER <model|view>] [LINK <libs...>])
# Sources are every .cpp/.c below <dir> (default src/), leaving out the folders named in EXCLUDE
# (relative to the library folder), so one library folder can hold a plain-logic library in a
# sub-folder of src/ beside the library that uses it.
# LAYER model: only the sources of the feature folders' model/ parts (src/*/model/); LAYER view:
# every source below src/ but those.
# The sources are compiled once into <target>-objects, which makes the library and is what the
# library's own tests link, so tests reach internals that the library does not export.
# HIDDEN: the library exports only what its public headers declare (each public header wraps its
# declarations in "#pragma GCC visibility push(default)" ... "pop"); everything in src/, test
# seams included, stays inside it.
function(kx_add_library target kind)
    cmake_parse_arguments(ARG "HIDDEN" "SOURCE_DIR;LAYER" "LINK;EXCLUDE" ${ARGN})
    if(NOT ARG_SOURCE_DIR)
        set(ARG_SOURCE_DIR src)
    endif()
    set(source_dir ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SOURCE_DIR})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${source_dir}/*.cpp ${source_dir}/*.c)
    foreach(excluded ${ARG_EXCLUDE})
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${excluded}/")
    endforeach()
    kx_filter_layer(sources "${ARG_LAYER}")
    if(NOT sources)
        message(STATUS "${target}: no sources yet, skipped")
        return()
    endif()
    add_library(${target}-objects OBJECT ${sources})
    kx_use_unity_batches(${target}-objects)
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

# kx_add_tests(<library target> [GUI] [TEST_DIR <dir>] [LAYER <model|view>] [LINK <libs...>])
# One GoogleTest program per library, <library target>-tests, from every <dir>/*.cpp (default
# tests/, not recursive), compiled in unity batches and without optimisation. With LAYER the
# program is made of one layer's tests below tests/ instead (model: every tests/*/model/; view:
# the rest but tests/data/), and the test sources include their shared headers relative to
# tests/. Tests find their data, peers and install folder through KX_SOURCE_DIR, KX_PEERS_DIR,
# KX_RESOURCES_DIR, KX_DIST_DIR and KX_PYTHON of the generated kxtest/TestPaths.h
# (kx_test_definitions adds more).
# Every program links kx-test-support (testing/support: temporary folders, peer processes, test
# certificates, the Python runner).
# GUI: the program's main() comes from kx-test-support-gui (testing/support), which makes the Qt
# application before the first test; otherwise it is GoogleTest's own.
function(kx_add_tests libtarget)
    cmake_parse_arguments(ARG "GUI" "TEST_DIR;LAYER" "LINK" ${ARGN})
    if(NOT ARG_TEST_DIR)
        set(ARG_TEST_DIR tests)
    endif()
    if(ARG_LAYER)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/tests/data/")
        kx_filter_layer(sources "${ARG_LAYER}")
        set(ARG_TEST_DIR tests)
    else()
        file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_TEST_DIR}/*.cpp)
    endif()
    if(NOT sources OR NOT TARGET ${libtarget})
        return()
    endif()
    set(gui_arg)
    if(ARG_GUI)
        set(gui_arg GUI)
    endif()
    set(test_target ${libtarget}-tests)
    kx_add_test_program(${test_target} ${gui_arg} SOURCES ${sources})
    # The library's objects, not the library: tests reach internals it does not export.
    target_link_libraries(${test_target} PRIVATE ${libtarget}-objects ${ARG_LINK})
    target_include_directories(${test_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
        ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_TEST_DIR})
endfunction()

# kx_test_code(<targets...>): the targets are test code (test programs, the test support
# libraries, helper programs and peers the tests start). Test code is compiled
# without optimisation even in the Release build: it is cheaper to compile and runs about as fast,
# the time going in the libraries, which stay optimised. In the sanitizer build test code is not
# instrumented, which halves its compile time: the libraries it drives are, and the program links
# the sanitizers' run-time, so a fault in library code a test reaches is still caught. Nor does it
# carry line tables: a report's frames in library code keep their file and line, those in test
# code their function names.
# KX_SANITIZED tells the tests they run under the sanitizers (whose allocator keeps freed memory a
# while and whose checks slow the libraries), as __SANITIZE_ADDRESS__ no longer does.
function(kx_test_code)
    foreach(target ${ARGN})
        target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O0>)
    endforeach()
    set_property(GLOBAL APPEND PROPERTY KX_TEST_CODE_TARGETS ${ARGN})
    if(KX_SANITIZE)
        foreach(target ${ARGN})
            target_compile_options(${target} PRIVATE -fno-sanitize=all -g0)
            target_compile_definitions(${target} PRIVATE KX_SANITIZED)
        endforeach()
    endif()
endfunction()

# kx_add_test_program(<test target> [GUI] [SOURCES <files...>])
# The GoogleTest program itself, as kx_add_tests describes it: unity batches, no optimisation,
# GoogleTest, GoogleMock and kx-test-support linked, the paths header, ctest's discovery. Sources
# may also be added later (target_sources), as the screens' shared test program gets them.
function(kx_add_test_program test_target)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES" ${ARGN})
    add_executable(${test_target} ${ARG_SOURCES})
    kx_use_unity_batches(${test_target} BATCH_SIZE ${KX_TEST_UNITY_BATCH_SIZE})
    kx_test_code(${test_target})
    if(ARG_GUI)
        set(test_main kx-test-support-gui)
    else()
        set(test_main GTest::gtest_main)
    endif()
    target_link_libraries(${test_target} PRIVATE GTest::gtest GTest::gmock kx-test-support
        ${test_main})
    kx_test_definitions(${test_target}
        KX_SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}"
        KX_PEERS_DIR "${KX_PEERS_DIR}"
        KX_RESOURCES_DIR "${KX_RESOURCES_DIR}"
        KX_DIST_DIR "${KX_DIST_DIR}"
        KX_PYTHON "${Python3_EXECUTABLE}")
    set(paths_header ${CMAKE_CURRENT_BINARY_DIR}/${test_target}-paths/kxtest/TestPaths.h)
    file(GENERATE OUTPUT ${paths_header} CONTENT "// Generated by CMake: the test program's paths.
#pragma once
$<JOIN:$<TARGET_GENEX_EVAL:${test_target},$<TARGET_PROPERTY:${test_target},KX_TEST_DEFINITIONS>>,\n>
")
    target_compile_options(${test_target} PRIVATE -include ${paths_header})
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
