# Runs the include-rule check on tests/layers/broken, which breaks each rule once (the ranking of
# folders: once upward in game/, once upward and once sideways in engine/, once from a folder with
# no rank), and expects exactly those breaks to be reported, so the check is known to catch what it
# is there for.
#   cmake -DSOURCE_DIR=<source tree> -P cmake/CheckIncludesTest.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR}/tests/layers/broken
                        -P ${SOURCE_DIR}/cmake/CheckIncludes.cmake
                RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE more)
string(APPEND output "${more}")
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree that breaks the rules:\n${output}")
endif()
set(expected
  "tests/server/Probe.cpp includes \"engine/window/Window.h\": a headless program does not include engine/window/"
  "apps/tumblerun-server/main.cpp includes \"engine/window/Window.h\": a headless program does not include engine/window/"
  "engine/core/Store.h includes \"engine/storage/KeyValueStore.h\": engine/core includes only engine/core"
  "engine/data/Picture.h includes \"engine/render/Sprite.h\": the registration layer includes only engine/core and engine/data"
  "engine/physics/Body.cpp includes \"engine/content/Content.h\": only engine/content includes engine/content"
  "engine/ui/Panel.h includes \"game/flow/GameValuesManager.h\": engine/ includes neither game/ nor apps/"
  "game/flow/Menu.cpp includes \"apps/tumblerun/GameApp.h\": game/ includes neither apps/ nor engine/window/"
  "game/flow/Menu.cpp includes \"engine/window/Window.h\": game/ includes neither apps/ nor engine/window/"
  "game/characters/Walker.cpp includes \"game/round/GameManager.h\": game/characters is below game/round"
  "engine/render/Mesh.h includes \"engine/ui/Canvas.h\": engine/render is below engine/ui"
  "engine/animation/Clip.h includes \"engine/physics/Rigidbody.h\": engine/animation and engine/physics are side by side: neither includes the other"
  "game/rumble/Shake.cpp includes \"game/flow/GameEvents.h\": game/rumble has no rank: give it one in cmake/CheckIncludes.cmake"
  "12 include(s) break the layer rules")
foreach(line ${expected})
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the report: ${line}\nthe report:\n${output}")
  endif()
endforeach()
