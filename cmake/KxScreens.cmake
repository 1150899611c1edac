# Screen plug-ins.
#
# kx_add_screen(<ScrNNNN> [SOURCES <files...>] [LINK <libs...>] [OUTPUT_DIR <dir>]
#               [EXPORTS <names...>])
# Builds Screen/<ScrNNNN>.so (a module without the "lib" prefix, as the menu definition names
# "ScrNNNN.dll") into the install folder, or into OUTPUT_DIR. Sources default to src/*.cpp.
# After each link the library's dynamic symbol table must hold every name of EXPORTS
# (default: CreateScreen and DestroyScreen), so a screen whose exports went missing or were
# mangled fails the build instead of failing to open at run time.
set(KX_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(kx_add_screen name)
    cmake_parse_arguments(ARG "" "OUTPUT_DIR" "SOURCES;LINK;EXPORTS" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
    endif()
    if(NOT ARG_OUTPUT_DIR)
        set(ARG_OUTPUT_DIR ${KX_DIST_DIR}/Screen)
    endif()
    if(NOT DEFINED ARG_EXPORTS AND NOT "EXPORTS" IN_LIST ARG_KEYWORDS_MISSING_VALUES)
        set(ARG_EXPORTS CreateScreen DestroyScreen)
    endif()
    add_library(${name} MODULE ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${name}
        LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR})
    if(ARG_LINK)
        target_link_libraries(${name} PRIVATE ${ARG_LINK})
    endif()
    if(ARG_EXPORTS)
        add_custom_command(TARGET ${name} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${name}> -DNM=${CMAKE_NM}
                    "-DEXPORTS=${ARG_EXPORTS}" -P ${KX_CMAKE_DIR}/CheckScreenExports.cmake
            VERBATIM)
    endif()
endfunction()

# kx_add_screen_library(<ScrNNNN> [LINK <libs...>] [EXPORTS <names...>])
# A screen library with tests: the sources of src/ are compiled once into <ScrNNNN>-objects,
# which makes the plug-in and is linked into the screens' one test program, screens-tests (GUI
# test main), with the screen's tests/*.cpp, so tests reach the screen's classes directly. One
# program for every screen parses Qt Widgets and GoogleTest once per batch of test files rather
# than once per screen; a screen folder adds what its tests need to it (if(TARGET screens-tests)).
# The plug-in entry points every screen defines (CreateScreen, DestroyScreen) are weak for the
# same reason: the test program holds them all, a plug-in one of each. Only where Qt Widgets are
# built.
function(kx_add_screen_library name)
    if(NOT KX_BUILD_GUI)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "LINK;EXPORTS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
    # A screen's Qt-free model/ parts belong to its own -base library, which it links.
    kx_filter_layer(sources view)
    add_library(${name}-objects OBJECT ${sources})
    kx_use_unity_batches(${name}-objects)
    target_include_directories(${name}-objects PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name}-objects PUBLIC ${ARG_LINK})
    set(exports_args)
    if(DEFINED ARG_EXPORTS)
        set(exports_args EXPORTS ${ARG_EXPORTS})
    endif()
    kx_add_screen(${name} SOURCES $<TARGET_OBJECTS:${name}-objects> LINK ${ARG_LINK}
        ${exports_args})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(tests AND TARGET screens-tests)
        target_sources(screens-tests PRIVATE ${tests})
        target_link_libraries(screens-tests PRIVATE ${name}-objects)
        target_include_directories(screens-tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
        # The tests open the built plug-in as the program does.
        add_dependencies(screens-tests ${name})
    endif()
endfunction()

# kx_add_screens_test_program(): the screens' one test program (see kx_add_screen_library),
# made before the screen folders add their tests to it. Its KX_SOURCE_DIR is the screens folder.
function(kx_add_screens_test_program)
    if(KX_BUILD_GUI)
        kx_add_test_program(screens-tests GUI)
        add_dependencies(screens-tests dist_resources)
    endif()
endfunction()
