# Read by CTest after the discovered cases are added.
#
# The cases that play real rounds at the wall clock take a minute or more each whatever the machine and
# spend nearly all of it waiting on the game's clock (a few seconds of processor time a round). Given a
# cost they start first, so that none is left running alone at the end. (CTest prefers its own timings
# once it has run.)
#
# Every other case takes a slot of the "cores" resource. `make test` hands CTest a resource file offering
# as many as it has jobs, and more jobs than that: the cases that work the processor still run no more at
# once than there are cores, while the waiting rounds run beside them. Without a resource file (a plain
# `ctest -j N`) CTest ignores the slots.

# program:seconds it takes about:which of its cases:waits (on the wall clock) or works
set(costly_cases
  "online_tests:120:.:waits"
  "server_tests:80:^(OnlineRound|.*/RejoinRun)\\.:waits"
  "websocket_tests:120:^BrowserOnline\\.:works"
  "e2e_tests:20:^Moments/AppKilledAtRandom\\.:works")
foreach(program engine_tests game_tests e2e_tests server_tests online_tests websocket_tests)
  foreach(case IN LISTS ${program}_TESTS)
    set(waits FALSE)
    foreach(entry IN LISTS costly_cases)
      string(REPLACE ":" ";" parts "${entry}")
      list(GET parts 0 owner)
      list(GET parts 1 seconds)
      list(GET parts 2 pattern)
      list(GET parts 3 kind)
      if(owner STREQUAL program AND case MATCHES "${pattern}")
        set_tests_properties("${case}" PROPERTIES COST ${seconds})
        if(kind STREQUAL "waits")
          set(waits TRUE)
        endif()
      endif()
    endforeach()
    if(NOT waits)
      set_tests_properties("${case}" PROPERTIES RESOURCE_GROUPS "cores:1")
    endif()
  endforeach()
endforeach()
