# One engine, two platforms, chosen when configuring: TUMBLERUN_WEB builds the page (Emscripten),
# otherwise the desktop programs. A file X.web.cpp is the browser's form of X.cpp and replaces it
# there; the desktop never compiles a .web.cpp. What the page has no form of (ENet, the room
# server, Redis, the server's WebSocket listener over Boost.Beast) is left out of it by the
# patterns below.
set(TUMBLERUN_NATIVE_ONLY
  "/engine/net/server/"
  "/engine/net/transport/Enet"
  "/engine/net/transport/WsServer"
  "/engine/net/transport/CombinedServerTransport"
  "/engine/net/transport/WsClientTransport\\.cpp$")

function(tumblerun_platform_sources var)
  set(files ${${var}})
  if(TUMBLERUN_WEB)
    set(web_forms ${files})
    list(FILTER web_forms INCLUDE REGEX "\\.web\\.cpp$")
    foreach(web_form ${web_forms})
      string(REGEX REPLACE "\\.web\\.cpp$" ".cpp" native "${web_form}")
      list(REMOVE_ITEM files "${native}")
    endforeach()
    foreach(pattern ${TUMBLERUN_NATIVE_ONLY})
      list(FILTER files EXCLUDE REGEX "${pattern}")
    endforeach()
  else()
    list(FILTER files EXCLUDE REGEX "\\.web\\.cpp$")
  endif()
  set(${var} ${files} PARENT_SCOPE)
endfunction()
