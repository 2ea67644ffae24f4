# Build settings that the program and the tools share.

# The 16-byte key of the resource archives, shared by the packer and the program.
set(QOR_ARCHIVE_KEY "5172b3c8e04d9a16f7e2c1b05a9d38e4" CACHE STRING "Resource archive key, 32 hex digits")
if(NOT QOR_ARCHIVE_KEY MATCHES "^[0-9a-fA-F]+$")
    message(FATAL_ERROR "QOR_ARCHIVE_KEY must be 32 hexadecimal digits")
endif()
string(LENGTH "${QOR_ARCHIVE_KEY}" qor_archive_key_length)
if(NOT qor_archive_key_length EQUAL 32)
    message(FATAL_ERROR "QOR_ARCHIVE_KEY must be 32 hexadecimal digits")
endif()

# Warnings and floating point: our own code only; JUCE keeps its own flags.
set(QOR_WARNING_FLAGS -Wall -Wextra -Wshadow -Werror)
# The code is held to GCC's warnings; the clang build of the fuzz targets reports its own without failing on them.
option(QOR_WARNINGS_AS_ERRORS "Fail the build on a warning in our own code" ON)
if(NOT QOR_WARNINGS_AS_ERRORS)
    list(REMOVE_ITEM QOR_WARNING_FLAGS -Werror)
endif()
set(QOR_FP_FLAGS -ffp-contract=off)

function(qor_apply_own_flags target)
    target_compile_options(${target} PRIVATE ${QOR_WARNING_FLAGS} ${QOR_FP_FLAGS})
endfunction()
