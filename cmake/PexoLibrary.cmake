# SPDX-License-Identifier: GPL-3.0-or-later
# pexo_library(FOLDER [LINK target...] [PRIVATE_LINK target...])
#
# Makes the static library pexo_<FOLDER> from the sources of src/<FOLDER>. Headers are included as
# "<folder>/<Unit>.h", and a library's include path holds only its own folder and, through
# target_link_libraries, the folders of the libraries it links: an include of a folder it may not use
# fails to compile, so the dependencies written here are the ones the code has.
function(pexo_library folder)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "LINK;PRIVATE_LINK")
    set(target pexo_${folder})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    # Entry points belong to the programs, not to the library.
    list(FILTER sources EXCLUDE REGEX "/(main|instanceMain)\\.cpp$")
    add_library(${target} STATIC ${sources})

    set(root ${PROJECT_BINARY_DIR}/include/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target}
        PUBLIC pexo_options ${ARG_LINK}
        PRIVATE pexo_strict_strings ${ARG_PRIVATE_LINK})
    set_property(GLOBAL APPEND PROPERTY PEXO_LIBRARIES ${target})
endfunction()
