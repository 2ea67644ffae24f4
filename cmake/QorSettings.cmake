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

# The maker's web service (asked whether a newer version exists) and web site (named when it cannot be reached).
# The version request carries the full path of the running program and of its host, so point these only at a
# service that may know them. Hosts in the reserved ".invalid" domain never resolve: the check then ends silently.
set(QOR_SERVICE_HOST "service.tarnwick.invalid" CACHE STRING "Host of the web service, reached over HTTPS")
set(QOR_WEBSITE_HOST "www.tarnwick.invalid" CACHE STRING "Host of the web site, as the user is told it")
foreach(host IN ITEMS "${QOR_SERVICE_HOST}" "${QOR_WEBSITE_HOST}")
    if(NOT host MATCHES "^[A-Za-z0-9.-]+$")
        message(FATAL_ERROR "A web host is a bare host name, not \"${host}\"")
    endif()
endforeach()

# Warnings and floating point: our own code only; JUCE keeps its own flags.
set(QOR_WARNING_FLAGS -Wall -Wextra -Wshadow -Werror)
set(QOR_FP_FLAGS -ffp-contract=off)

function(qor_apply_own_flags target)
    target_compile_options(${target} PRIVATE ${QOR_WARNING_FLAGS} ${QOR_FP_FLAGS})
endfunction()
