# Read by CTest after the discovered cases are added. The cases that play real rounds at the wall
# clock take a minute or more each whatever the machine; given a cost they start first, so that on
# two jobs none is left running alone at the end. (CTest prefers its own timings once it has run.)
# program:seconds it takes about:which of its cases
set(wall_clock_cases
  "online_tests:120:."
  "websocket_tests:120:^BrowserOnline\\."
  "server_tests:80:^(OnlineRound|.*/RejoinRun)\\."
  "e2e_tests:20:^Moments/AppKilledAtRandom\\.")
foreach(entry IN LISTS wall_clock_cases)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 program)
  list(GET parts 1 seconds)
  list(GET parts 2 pattern)
  foreach(case IN LISTS ${program}_TESTS)
    if(case MATCHES "${pattern}")
      set_tests_properties("${case}" PROPERTIES COST ${seconds})
    endif()
  endforeach()
endforeach()
