# One static library per folder of src/. Sources are found by globbing, so adding a file needs no edit here.
#
#   qor_add_library(NAME qor_dsp DIR dsp [EXCLUDE sub ...] [USES lib ...] [JUCE])


function(qor_add_library)
    cmake_parse_arguments(ARG "JUCE" "NAME;DIR" "EXCLUDE;USES;LINK" ${ARGN})
    set(root "${PROJECT_SOURCE_DIR}/src/${ARG_DIR}")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${root}/*.cpp" "${root}/*.h")
    foreach(sub IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${root}/${sub}/")
    endforeach()
    set(cpp_sources ${sources})
    list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
    if(NOT cpp_sources)
        # A library with no code yet still links, so that its users can name it.
        set(anchor "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_anchor.cpp")
        file(CONFIGURE OUTPUT "${anchor}" CONTENT "// ${ARG_NAME} has no code yet.\n")
        list(APPEND sources "${anchor}")
    endif()
    add_library(${ARG_NAME} STATIC ${sources})
    target_include_directories(${ARG_NAME} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${QOR_GENERATED_DIR}")
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_USES} ${ARG_LINK})
    qor_apply_own_flags(${ARG_NAME})
    if(ARG_JUCE)
        qor_use_juce(${ARG_NAME})
    endif()
    set(uses ${ARG_USES})
    if(ARG_JUCE)
        list(APPEND uses qor_juce)
    endif()
    string(REPLACE ";" "|" uses "${uses}")
    set_property(GLOBAL APPEND PROPERTY QOR_LAYERING_RULES "${ARG_NAME}|${ARG_DIR}|${uses}")
    set_property(GLOBAL APPEND PROPERTY QOR_ALL_SOURCES ${sources})
endfunction()

# Fails the build when a source includes a library that its own library doesn't use.
function(qor_add_layering_check)
    get_property(rules GLOBAL PROPERTY QOR_LAYERING_RULES)
    get_property(all_sources GLOBAL PROPERTY QOR_ALL_SOURCES)
    string(REPLACE ";" "," rules "${rules}")
    set(stamp "${CMAKE_BINARY_DIR}/layering.stamp")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${CMAKE_COMMAND} "-DRULES=${rules}" "-DSOURCE_ROOT=${PROJECT_SOURCE_DIR}/src"
                "-DSTAMP=${stamp}" -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake"
        DEPENDS ${all_sources} "${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake"
        COMMENT "Checking the include layering" VERBATIM)
    add_custom_target(qor_layering ALL DEPENDS "${stamp}")
endfunction()
