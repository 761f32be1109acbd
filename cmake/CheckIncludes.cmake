# The include rules of the layers, checked on a source tree:
#   cmake -DSOURCE_DIR=<tree> -P cmake/CheckIncludes.cmake
# engine/core includes only engine/core; the registration layer (engine/data, engine/Engine.h)
# includes only engine/core and engine/data; no folder of engine/ includes engine/content/ but
# engine/content itself; engine/ includes neither game/ nor apps/; game/ includes neither apps/
# nor engine/window/, and neither do the headless programs (the room server, every test program
# but the window's own). Above those, the folders of engine/ and game/ are ranked (below): a
# folder includes itself and folders of a lower rank only, so no include runs up and no two
# folders include each other. Every broken rule is listed.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "give -DSOURCE_DIR=<the source tree>")
endif()

# The ranking, lowest first: "folder rank". A file belongs to the longest folder of the list its
# path starts with. Folders of one rank are side by side: neither includes the other. Every game
# folder ranks above every engine folder. A new folder of engine/ or game/ gets a place here.
set(ranking
  # engine: objects and time; field registration and what a component includes (Engine.h); the
  # component folders over their libraries, and the network's messages; those that build on one
  # of them (the network's transports on its messages; sound hears from the camera and keeps its
  # volumes in the store); input over the interface, and the network's client and server over its
  # transports; the network views over the client; the content over every component folder; the
  # window over what it draws.
  "engine/core 0"
  "engine/data 1"
  "engine/Engine.h 2"
  "engine/physics 3" "engine/animation 3" "engine/tween 3" "engine/camerarig 3" "engine/render 3"
  "engine/storage 3" "engine/services 3" "engine/platform 3" "engine/net/protocol 3"
  "engine/navigation 4" "engine/ui 4" "engine/audio 4" "engine/net/transport 4"
  "engine/input 5" "engine/net/client 5" "engine/net/server 5"
  "engine/net/views 6"
  "engine/content 7"
  "engine/window 8"
  # game: flow (the run's values, scenes, boot and its events) at the bottom, announcing what the
  # folders above it hear; analytics and the economy; the popups; the characters, the camera that
  # follows them and the course's objects that act on them; the round over all of those; online
  # play over the round; the registration list of every component at the top.
  "game/flow 10"
  "game/analytics 11"
  "game/economy 12"
  "game/ui 13"
  "game/characters 14"
  "game/camera 15"
  "game/level 16"
  "game/round 17"
  "game/online 18"
  "game/GameComponents 19")

# Sets <var>_unit and <var>_rank to the ranked folder of `path`, or both empty.
function(rank_of path var)
  set(unit "")
  set(rank "")
  string(LENGTH "" best)
  foreach(entry ${ranking})
    string(REPLACE " " ";" pair "${entry}")
    list(GET pair 0 folder)
    list(GET pair 1 value)
    string(LENGTH "${folder}" length)
    if(length GREATER best AND (path MATCHES "^${folder}/" OR path MATCHES "^${folder}(\\.[a-z]+)?$"))
      set(unit "${folder}")
      set(rank "${value}")
      set(best ${length})
    endif()
  endforeach()
  set(${var}_unit "${unit}" PARENT_SCOPE)
  set(${var}_rank "${rank}" PARENT_SCOPE)
endfunction()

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
    if(NOT why AND file MATCHES "^(engine|game)/" AND included MATCHES "^(engine|game)/")
      rank_of("${file}" from)
      rank_of("${included}" to)
      if(NOT from_unit OR NOT to_unit)
        if(NOT from_unit)
          string(REGEX MATCH "^(engine|game)/[^/.]+" folder "${file}")
        else()
          string(REGEX MATCH "^(engine|game)/[^/.]+" folder "${included}")
        endif()
        set(why "${folder} has no rank: give it one in cmake/CheckIncludes.cmake")
      elseif(NOT from_unit STREQUAL to_unit AND NOT to_rank LESS from_rank)
        if(to_rank EQUAL from_rank)
          set(why "${from_unit} and ${to_unit} are side by side: neither includes the other")
        else()
          set(why "${from_unit} is below ${to_unit}")
        endif()
      endif()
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
