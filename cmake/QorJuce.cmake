# JUCE is compiled once, as one static library; its users get its include paths, definitions and a precompiled header.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(QOR_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(QOR_JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(QOR_CURL REQUIRED IMPORTED_TARGET libcurl)
# Debian's JUCE reads Ogg Vorbis and FLAC through the system libraries.
pkg_check_modules(QOR_CODECS REQUIRED IMPORTED_TARGET vorbisenc vorbisfile vorbis ogg flac)

add_library(qor_juce STATIC "${CMAKE_CURRENT_LIST_DIR}/juce_unity.cpp")
target_link_libraries(qor_juce
    PRIVATE
        juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_cryptography
        juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
        juce::juce_audio_basics juce::juce_audio_devices juce::juce_audio_processors juce::juce_audio_utils
    PUBLIC
        # What the modules link themselves; they are linked here by name so that users don't compile them again.
        juce::pkgconfig_juce_graphics_LINUX_DEPS juce::pkgconfig_juce_audio_devices_LINUX_DEPS
        PkgConfig::QOR_PNG PkgConfig::QOR_JPEG PkgConfig::QOR_CURL PkgConfig::QOR_CODECS z rt dl pthread)

target_compile_definitions(qor_juce PUBLIC
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_WEB_BROWSER=0
    JUCE_ALSA=1
    JUCE_JACK=1
    "JUCE_JACK_CLIENT_NAME=\"${QOR_PRODUCT_NAME}\""
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_XRANDR=1
    JUCE_USE_XINERAMA=1
    JUCE_USE_XCURSOR=1
    JUCE_PLUGINHOST_VST3=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Hand the private module settings on to users, without compiling the module sources again.
target_include_directories(qor_juce SYSTEM INTERFACE $<TARGET_PROPERTY:qor_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(qor_juce INTERFACE $<TARGET_PROPERTY:qor_juce,COMPILE_DEFINITIONS>)
set_target_properties(qor_juce PROPERTIES JUCE_IS_SHARED_CODE TRUE)

# One precompiled JUCE header serves every library and test that uses JUCE: a header per target would cost
# hundreds of megabytes each.
add_library(qor_pch STATIC "${CMAKE_CURRENT_LIST_DIR}/juce_unity.cpp")
target_link_libraries(qor_pch PUBLIC qor_juce)
qor_apply_own_flags(qor_pch)
target_precompile_headers(qor_pch PRIVATE "${CMAKE_CURRENT_LIST_DIR}/juce_pch.h")

function(qor_use_juce target)
    target_link_libraries(${target} PUBLIC qor_juce)
    target_precompile_headers(${target} REUSE_FROM qor_pch)
endfunction()
