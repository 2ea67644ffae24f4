# QOR_SANITIZE is a comma-separated list for -fsanitize=, applied to everything built here, JUCE included.
if(QOR_SANITIZE)
    add_compile_options(-fsanitize=${QOR_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${QOR_SANITIZE})
    add_compile_definitions(QOR_SANITIZED=1)
endif()
