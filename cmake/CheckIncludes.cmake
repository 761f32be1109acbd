# The include rules of the layers, checked on a source tree:
#   cmake -DSOURCE_DIR=<tree> -P cmake/CheckIncludes.cmake
# engine/core includes only engine/core; the registration layer (engine/data, engine/Engine.h)
# includes only engine/core and engine/data; no folder of engine/ includes engine/content/ but
# engine/content itself; engine/ includes neither game/ nor apps/; game/ includes neither apps/
# nor engine/window/, and neither do the headless programs (the room server, every test program
# but the window's own). Every broken rule is listed.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "give -DSOURCE_DIR=<the source tree>")
endif()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/engine/*.inl ${SOURCE_DIR}/engine/*.cpp
     ${SOURCE_DIR}/game/*.h ${SOURCE_DIR}/game/*.inl ${SOURCE_DIR}/game/*.cpp
     ${SOURCE_DIR}/apps/*.h ${SOURCE_DIR}/apps/*.inl ${SOURCE_DIR}/apps/*.cpp
     ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp)
# The include rules' own broken example tree is not part of the source.
list(FILTER files EXCLUDE REGEX "^tests/layers/")
list(SORT files)

set(broken 0)
foreach(file ${files})
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    set(why "")
    if(file MATCHES "^engine/core/")
      if(included MATCHES "^(engine|game|apps)/" AND NOT included MATCHES "^engine/core/")
        set(why "engine/core includes only engine/core")
      endif()
    elseif(file MATCHES "^engine/data/" OR file STREQUAL "engine/Engine.h")
      if(included MATCHES "^(engine|game|apps)/" AND NOT included MATCHES "^engine/(core|data)/")
        set(why "the registration layer includes only engine/core and engine/data")
      endif()
    elseif(file MATCHES "^engine/" AND NOT file MATCHES "^engine/content/")
      if(included MATCHES "^engine/content/")
        set(why "only engine/content includes engine/content")
      endif()
    endif()
    if(file MATCHES "^engine/" AND included MATCHES "^(game|apps)/")
      set(why "engine/ includes neither game/ nor apps/")
    endif()
    if(file MATCHES "^game/" AND included MATCHES "^(apps|engine/window)/")
      set(why "game/ includes neither apps/ nor engine/window/")
    endif()
    if((file MATCHES "^apps/tumblerun-(server|load)/" OR (file MATCHES "^tests/" AND NOT file MATCHES "^tests/window/"))
       AND included MATCHES "^engine/window/")
      set(why "a headless program does not include engine/window/")
    endif()
    if(why)
      message("${file} includes \"${included}\": ${why}")
      math(EXPR broken "${broken} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH files checked)
if(broken GREATER 0)
  message(FATAL_ERROR "${broken} include(s) break the layer rules")
endif()
message("include rules hold in ${checked} files")
