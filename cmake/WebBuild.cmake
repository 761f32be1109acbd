# The browser build's settings. The page's files sit in a packed folder the page downloads with
# its code: the content at /tumblerun/content, the sounds the native build rendered at
# /tumblerun/generated-content, the fonts at /tumblerun/fonts.
include(cmake/WebDependencies.cmake)

set(TUMBLERUN_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH "the native build whose rendered sounds the page ships")
set(TUMBLERUN_RENDERED_CONTENT "${TUMBLERUN_NATIVE_BUILD}/generated-content")
set(TUMBLERUN_CONTENT_ROOT /tumblerun)
set(TUMBLERUN_GENERATED_CONTENT /tumblerun/generated-content)
set(TUMBLERUN_FONT_DIR /tumblerun/fonts)

# Exceptions as WebAssembly has them: the loaders catch the JSON parser's.
add_compile_options(-fwasm-exceptions)
# <coroutine> below names the library's std::experimental types, which clang 14 warns about.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)
# What Emscripten's C++ library lacks of C++20 (<coroutine>), in front of its own headers.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web-include)
# A routine that resumes another hands over by a tail call (symmetric transfer).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
