# The page: tumblerun.js/.wasm, the packed files (tumblerun.data) and web/'s files, in one folder
# that a plain static host serves as it is.
set(TUMBLERUN_WEB_DIST "${CMAKE_SOURCE_DIR}/build-web/dist" CACHE PATH "where the page is laid out")
if(NOT EXISTS "${TUMBLERUN_RENDERED_CONTENT}/sounds/.rendered")
  message(FATAL_ERROR "no rendered sounds in ${TUMBLERUN_RENDERED_CONTENT}: build the native build's "
                      "tumblerun-sounds first (make web does)")
endif()

set(fonts /usr/share/fonts/truetype/dejavu)
set(icons /usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf)
set(packed
  "${CMAKE_SOURCE_DIR}/content@/tumblerun/content"
  "${TUMBLERUN_RENDERED_CONTENT}@/tumblerun/generated-content"
  "${fonts}/DejaVuSans.ttf@/tumblerun/fonts/DejaVuSans.ttf"
  "${fonts}/DejaVuSans-Bold.ttf@/tumblerun/fonts/DejaVuSans-Bold.ttf"
  # The icons where the interface looks for them; the large script fallbacks stay out of the page.
  "${icons}@${icons}")
set(pack_options "")
foreach(entry ${packed})
  list(APPEND pack_options "SHELL:--preload-file ${entry}")
endforeach()

set_target_properties(tumblerun PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TUMBLERUN_WEB_DIST}" SUFFIX ".js")
target_link_libraries(tumblerun PRIVATE OpenGL::GL)
target_link_options(tumblerun PRIVATE
  ${pack_options}
  "SHELL:--exclude-file *.rendered"
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728
  -sEXIT_RUNTIME=0
  # The browser's WebSocket for online play.
  -lwebsocket.js
  "-sEXPORTED_RUNTIME_METHODS=[FS]")
# A changed content file packs the page again.
file(GLOB_RECURSE packed_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/* ${TUMBLERUN_RENDERED_CONTENT}/*)
set_property(TARGET tumblerun APPEND PROPERTY LINK_DEPENDS ${packed_files})

# web/'s page and glue beside the program.
file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
# The service worker is written from its template by web-offline, with the build's files in it.
list(FILTER page_files EXCLUDE REGEX "/service-worker\\.js$")
add_custom_target(tumblerun-page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${TUMBLERUN_WEB_DIST}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_files} "${TUMBLERUN_WEB_DIST}/"
  DEPENDS ${page_files}
  COMMENT "Laying out the page in ${TUMBLERUN_WEB_DIST}")

# Last: the icons, the manifest and the service worker listing every file of the build by its hash.
add_custom_target(tumblerun-offline ALL
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/web-offline "${TUMBLERUN_WEB_DIST}"
  COMMENT "Making the page installable and playable offline")
add_dependencies(tumblerun-offline tumblerun tumblerun-page)
