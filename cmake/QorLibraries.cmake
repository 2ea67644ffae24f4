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
    set_property(GLOBAL APPEND PROPERTY QOR_LAYERING_RULES "${ARG_NAME}|${ARG_DIR}")
    set_property(GLOBAL APPEND PROPERTY QOR_ALL_SOURCES ${sources})
endfunction()

# Fails the build when a source includes what its target doesn't link: another of our libraries, a tool, or a
# dependency's headers (QOR_LAYERING_DEPENDENCIES). Our libraries are reached through their public links, as the
# table of uses reads; a dependency that a library links privately stays its own. The rules are taken once every
# target is declared, so that the program and the tools are checked as well.
#
# A target may name headers beyond what it links in its QOR_LAYERING_EXTRA_HEADERS property, with the reason beside.
set(QOR_LAYERING_DEPENDENCIES
    "juce_=qor_juce" "sqlite3.h=SQLite::SQLite3" "Eigen/=Eigen3::Eigen" "kiss_fft=kissfft::kissfft-float"
    "X11/=X11::X11")

function(qor_add_layering_check)
    cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _qor_add_layering_check)
endfunction()

# The targets declared in a folder and the folders below it.
function(_qor_targets_below dir out)
    get_property(found DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _qor_targets_below("${sub}" more)
        list(APPEND found ${more})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# What a target's sources may include from: itself, what it links, and what those hand on publicly.
function(_qor_reach_of target out)
    set(reach ${target})
    get_target_property(queue ${target} LINK_LIBRARIES)
    if(NOT queue)
        set(queue "")
    endif()
    while(queue)
        list(POP_FRONT queue next)
        if(next MATCHES "^(\\$<|::@)" OR next IN_LIST reach)
            continue() # a private link of a static library, or a marker of the folder that linked
        endif()
        if(TARGET ${next})
            get_target_property(aliased ${next} ALIASED_TARGET)
            if(aliased)
                set(next ${aliased})
            endif()
        endif()
        list(APPEND reach ${next})
        if(TARGET ${next})
            get_target_property(handed ${next} INTERFACE_LINK_LIBRARIES)
            if(handed)
                list(APPEND queue ${handed})
            endif()
        endif()
    endwhile()
    set(${out} ${reach} PARENT_SCOPE)
endfunction()

function(_qor_add_layering_check)
    get_property(rules GLOBAL PROPERTY QOR_LAYERING_RULES)
    get_property(checked GLOBAL PROPERTY QOR_ALL_SOURCES)
    set(text "# Written by CMake for CheckLayering.cmake.\n")
    string(APPEND text "set(dependencies \"${QOR_LAYERING_DEPENDENCIES}\")\n")

    # Our libraries own their folders below src/.
    set(libraries "")
    foreach(rule IN LISTS rules)
        string(REPLACE "|" ";" parts "${rule}")
        list(GET parts 0 lib)
        list(GET parts 1 dir)
        list(APPEND libraries ${lib})
        _qor_reach_of(${lib} reach)
        string(APPEND text "set(folder_${lib} \"src/${dir}\")\nset(reach_${lib} \"${reach}\")\n")
    endforeach()
    string(APPEND text "set(libraries \"${libraries}\")\n")

    # The program and the tools own the sources they list; a file that none lists belongs to its folder's targets.
    _qor_targets_below("${PROJECT_SOURCE_DIR}/src" src_targets)
    _qor_targets_below("${PROJECT_SOURCE_DIR}/tools" tool_targets)
    set(programs "")
    foreach(target IN LISTS src_targets tool_targets)
        if(target IN_LIST libraries)
            continue()
        endif()
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        get_target_property(dir ${target} SOURCE_DIR)
        file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${dir}")
        _qor_reach_of(${target} reach)
        # A generator that the library waits for compiles the library's sources it needs itself.
        get_target_property(sources ${target} SOURCES)
        set(owned "")
        foreach(source IN LISTS sources)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE source)
            cmake_path(IS_PREFIX dir "${source}" NORMALIZE inside)
            if(inside)
                file(RELATIVE_PATH source "${PROJECT_SOURCE_DIR}" "${source}")
                list(APPEND owned "${source}")
            else()
                foreach(rule IN LISTS rules)
                    string(REPLACE "|" ";" parts "${rule}")
                    list(GET parts 0 lib)
                    list(GET parts 1 lib_dir)
                    string(FIND "${source}" "${PROJECT_SOURCE_DIR}/src/${lib_dir}/" at)
                    if(at EQUAL 0 AND NOT lib IN_LIST reach)
                        list(APPEND reach ${lib})
                    endif()
                endforeach()
            endif()
        endforeach()
        file(GLOB_RECURSE in_folder CONFIGURE_DEPENDS "${dir}/*.h" "${dir}/*.cpp")
        list(APPEND checked ${in_folder})
        get_target_property(extra ${target} QOR_LAYERING_EXTRA_HEADERS)
        if(NOT extra)
            set(extra "")
        endif()
        list(APPEND programs ${target})
        string(APPEND text "set(folder_${target} \"${folder}\")\nset(files_${target} \"${owned}\")\n"
                           "set(reach_${target} \"${reach}\")\nset(extra_${target} \"${extra}\")\n")
    endforeach()
    string(APPEND text "set(programs \"${programs}\")\n")

    set(rules_file "${CMAKE_BINARY_DIR}/layering-rules.cmake")
    file(CONFIGURE OUTPUT "${rules_file}" CONTENT "${text}" @ONLY)
    set(stamp "${CMAKE_BINARY_DIR}/layering.stamp")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${CMAKE_COMMAND} "-DRULES=${rules_file}" "-DROOT=${PROJECT_SOURCE_DIR}" "-DSTAMP=${stamp}"
                -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake"
        DEPENDS ${checked} "${rules_file}" "${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake"
        COMMENT "Checking the include layering" VERBATIM)
    add_custom_target(qor_layering ALL DEPENDS "${stamp}")
endfunction()
