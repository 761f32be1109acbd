# The browser build's libraries, under the same target names cmake/Dependencies.cmake gives the
# native ones. Bullet, Recast/Detour, SQLite, SDL2 and stb's implementations are Debian's sources
# built for WebAssembly by scripts/build-web-deps; the header-only libraries are Debian's headers
# as installed. What the page never links (ENet, Redis, GLEW, threads) is an empty target, its
# sources being out of the web build.
set(TUMBLERUN_WEB_DEPS "${CMAKE_SOURCE_DIR}/build-web/deps/prefix" CACHE PATH "scripts/build-web-deps' install folder")
if(NOT EXISTS "${TUMBLERUN_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in ${TUMBLERUN_WEB_DEPS}: run scripts/build-web-deps (make web does)")
endif()

# Only these folders of /usr/include, so that the native C library's headers never shadow
# Emscripten's.
set(web_headers "${CMAKE_BINARY_DIR}/usr-include")
foreach(dir nlohmann glm fmt CLI)
  if(NOT EXISTS "${web_headers}/${dir}")
    file(MAKE_DIRECTORY "${web_headers}")
    file(CREATE_LINK "/usr/include/${dir}" "${web_headers}/${dir}" SYMBOLIC)
  endif()
endforeach()

function(web_library name)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;DEFINES;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs "")
  foreach(lib ${arg_LIBS})
    list(APPEND libs "${TUMBLERUN_WEB_DEPS}/lib/lib${lib}.a")
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${libs}"
    INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}"
    INTERFACE_LINK_OPTIONS "${arg_LINK}")
endfunction()

web_library(fmt::fmt INCLUDES ${web_headers} DEFINES FMT_HEADER_ONLY)
web_library(nlohmann_json::nlohmann_json INCLUDES ${web_headers})
web_library(CLI11::CLI11 INCLUDES ${web_headers})
web_library(glm::glm INCLUDES ${web_headers})
web_library(PkgConfig::STB INCLUDES /usr/include/stb LIBS stb)
web_library(SQLite::SQLite3 INCLUDES ${TUMBLERUN_WEB_DEPS}/include LIBS sqlite3)
web_library(PkgConfig::BULLET INCLUDES ${TUMBLERUN_WEB_DEPS}/include/bullet
            LIBS BulletDynamics BulletCollision LinearMath)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  web_library(RecastNavigation::${lib} INCLUDES ${TUMBLERUN_WEB_DEPS}/include/recastnavigation LIBS ${lib})
endforeach()
web_library(SDL2::SDL2 INCLUDES ${TUMBLERUN_WEB_DEPS}/include/SDL2 LIBS SDL2)
# Emscripten's own: OpenAL over Web Audio, WebGL 2 behind the GLES 3 headers.
web_library(OpenAL::OpenAL LINK -lopenal)
web_library(OpenGL::GL LINK -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2)
foreach(none GLEW::GLEW PkgConfig::ENET PkgConfig::HIREDIS Threads::Threads Boost::headers OpenSSL::SSL OpenSSL::Crypto)
  add_library(${none} INTERFACE IMPORTED GLOBAL)
endforeach()
