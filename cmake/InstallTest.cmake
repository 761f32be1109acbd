# Installs the build into a fresh prefix and plays one headless run from there, with the source
# tree (and the build tree inside it) hidden from the game where the system allows it:
#   cmake -DBUILD_DIR=<build> -DSOURCE_DIR=<source> -DWORK_DIR=<scratch folder> -P cmake/InstallTest.cmake
foreach(var BUILD_DIR SOURCE_DIR WORK_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "give -D${var}=...")
  endif()
endforeach()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
foreach(installed bin/tumblerun share/tumblerun/content/scenes/LoadingScreen.json share/tumblerun/content/quality.json)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "the install has no ${installed}")
  endif()
endforeach()

set(game ${prefix}/bin/tumblerun --headless --autoplay --runs 1 --seed 3 --quiet
         --data-dir ${WORK_DIR}/data --report ${WORK_DIR}/report.jsonl)
# A private mount namespace in which an empty folder covers the source tree.
execute_process(COMMAND unshare --user --map-root-user --mount true RESULT_VARIABLE no_namespace
                OUTPUT_QUIET ERROR_QUIET)
if(no_namespace EQUAL 0)
  list(JOIN game "\" \"" quoted)
  set(command unshare --user --map-root-user --mount sh -c
              "mount -t tmpfs none \"${SOURCE_DIR}\" && exec \"${quoted}\"")
else()
  message("no private mount namespace here: the source tree stays visible; the log shows which content was read")
  set(command ${game})
endif()
execute_process(COMMAND ${command} WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 300
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed game exited with ${result}:\n${output}")
endif()

file(READ ${WORK_DIR}/report.jsonl report)
if(NOT report MATCHES "\"event\": *\"run_ended\"")
  message(FATAL_ERROR "the installed game's report has no run_ended:\n${report}")
endif()
file(READ ${WORK_DIR}/data/log.txt log)
string(FIND "${log}" "Built-in content: ${prefix}/share/tumblerun/content" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed game did not read its installed content:\n${log}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message("the installed copy played a whole run from ${prefix}")
