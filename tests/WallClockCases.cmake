# Read by CTest after the discovered cases are added.
#
# The cases that play real rounds at the wall clock take a minute or more each whatever the machine and
# spend nearly all of it waiting on the game's clock (a few seconds of processor time a round). Given a
# cost they start first, so that none is left running alone at the end. (CTest prefers its own timings
# once it has run.)
#
# Those rounds take a slot of the "waits" resource, every other case a slot of "cores". `make test` hands
# CTest a resource file offering JOBS cores and WAITING_JOBS waits, and JOBS + WAITING_JOBS jobs: the cases
# that work the processor still run no more at once than there are cores, while up to WAITING_JOBS rounds
# wait beside them. Without a resource file (a plain `ctest -j N`) CTest ignores the slots.

# program:seconds it takes about:which of its cases:waits (on the wall clock) or works
set(costly_cases
  "online_tests:120:.:waits"
  "server_tests:80:^(OnlineRound|.*/RejoinRun)\\.:waits"
  "websocket_tests:120:^BrowserOnline\\.:works"
  "e2e_tests:20:^Moments/AppKilledAtRandom\\.:works")
foreach(program engine_tests game_tests e2e_tests server_tests online_tests websocket_tests)
  foreach(case IN LISTS ${program}_TESTS)
    # (No variable here is named like a word the entries hold: CTest reads this file under old policies,
    # where a quoted word that names a variable is read as its value.)
    set(case_slot "cores:1")
    foreach(entry IN LISTS costly_cases)
      string(REPLACE ":" ";" parts "${entry}")
      list(GET parts 0 owner)
      list(GET parts 1 seconds)
      list(GET parts 2 pattern)
      list(GET parts 3 kind)
      if(owner STREQUAL program AND case MATCHES "${pattern}")
        set_tests_properties("${case}" PROPERTIES COST ${seconds})
        if(kind STREQUAL "waits")
          set(case_slot "waits:1")
        endif()
      endif()
    endforeach()
    set_tests_properties("${case}" PROPERTIES RESOURCE_GROUPS "${case_slot}")
  endforeach()
endforeach()
