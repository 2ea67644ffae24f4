# QOR_SANITIZE is a comma-separated list for -fsanitize=, applied to everything built here, JUCE included.
if(QOR_SANITIZE)
    add_compile_options(-fsanitize=${QOR_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${QOR_SANITIZE})
    add_compile_definitions(QOR_SANITIZED=1)
endif()
# JUCE copies and compares empty memory blocks with null pointers and a size of 0 (a benign breach of memcpy's
# non-null attribute): every copy of a juce::URL does it, and the check would stop the program there.
if(QOR_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize=nonnull-attribute)
endif()
