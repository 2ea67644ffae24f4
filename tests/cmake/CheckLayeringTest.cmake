# cmake -P: the include layering check on small trees of its own, each with one include added to a clean tree.
#   -DCHECK=<CheckLayering.cmake> -DWORK=<scratch folder>
cmake_minimum_required(VERSION 3.25)

# Two libraries, one nested in the other's folder as the engine is in product's; a program that reaches every
# library; a tool that links the lower library only and may take one named header from the higher.
set(rules [=[
set(dependencies "juce_=juce;private.h=Private::Private")
set(libraries "low;high;nested")
set(folder_low "src/low")
set(reach_low "low;Private::Private")
set(folder_high "src/high")
set(reach_high "high;low;juce")
set(folder_nested "src/high/nested")
set(reach_nested "nested;low")
set(programs "app;tool")
set(folder_app "src/app")
set(files_app "src/app/Main.cpp")
set(reach_app "app;high;nested;low;juce")
set(extra_app "")
set(folder_tool "tools/tool")
set(files_tool "tools/tool/main.cpp")
set(reach_tool "tool;low")
set(extra_tool "high/Shared.h")
]=])

set(clean_tree
    "src/low/Low.h=#pragma once"
    "src/high/High.h=#include \"low/Low.h\""
    "src/high/Shared.h=#pragma once"
    "src/high/nested/Nested.h=#include \"low/Low.h\""
    "src/app/Main.cpp=#include \"high/High.h\"\n#include \"high/nested/Nested.h\""
    "tools/tool/main.cpp=#include \"low/Low.h\"\n#include \"Helper.h\""
    "tools/tool/Helper.h=#pragma once")

# Each case: the file, the line added to it, and whether the check must refuse the tree.
set(cases
    "src/low/Low.h|#include \"high/High.h\"|refused"
    "src/low/Low.h|#include <high/High.h>|refused"
    "src/low/Low.h|#include \"../high/High.h\"|refused"
    "src/low/Low.h|#include <juce_core/juce_core.h>|refused"
    "src/low/Low.h|#include \"juce_core/juce_core.h\"|refused"
    "src/low/Low.h|#include <private.h>|accepted"
    "src/high/High.h|#include <private.h>|refused"
    "src/high/High.h|#include <juce_core/juce_core.h>|accepted"
    "src/high/High.h|#include <vector>|accepted"
    "src/high/High.h|#include \"high/nested/Nested.h\"|refused"
    "src/high/nested/Nested.h|#include \"high/High.h\"|refused"
    "src/high/High.h|#include \"app/Main.h\"|refused"
    "tools/tool/main.cpp|#include \"high/Shared.h\"|accepted"
    "tools/tool/main.cpp|#include \"high/High.h\"|refused"
    "tools/tool/Helper.h|#include \"high/High.h\"|refused"
    "src/stray/Stray.h|#pragma once|refused")

function(run_check case_dir out)
    execute_process(COMMAND ${CMAKE_COMMAND} "-DRULES=${case_dir}/rules.cmake" "-DROOT=${case_dir}"
                            "-DSTAMP=${case_dir}/stamp" -P "${CHECK}"
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(result EQUAL 0)
        set(${out} accepted PARENT_SCOPE)
    else()
        set(${out} refused PARENT_SCOPE)
    endif()
endfunction()

function(write_tree case_dir)
    file(REMOVE_RECURSE "${case_dir}")
    file(WRITE "${case_dir}/rules.cmake" "${rules}")
    foreach(entry IN LISTS clean_tree)
        string(FIND "${entry}" "=" at)
        string(SUBSTRING "${entry}" 0 ${at} path)
        math(EXPR at "${at} + 1")
        string(SUBSTRING "${entry}" ${at} -1 content)
        string(REPLACE "\\n" "\n" content "${content}")
        file(WRITE "${case_dir}/${path}" "${content}\n")
    endforeach()
endfunction()

set(failures "")
write_tree("${WORK}/clean")
run_check("${WORK}/clean" verdict)
if(NOT verdict STREQUAL "accepted")
    list(APPEND failures "the clean tree is refused")
endif()

set(n 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 path)
    list(GET parts 1 line)
    list(GET parts 2 expected)
    math(EXPR n "${n} + 1")
    set(case_dir "${WORK}/case${n}")
    write_tree("${case_dir}")
    file(APPEND "${case_dir}/${path}" "${line}\n")
    run_check("${case_dir}" verdict)
    if(NOT verdict STREQUAL expected)
        list(APPEND failures "${path} with ${line}: ${verdict}, expected ${expected}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")

if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
endif()
