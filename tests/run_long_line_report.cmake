# A notebook whose command is too long to run (20000 characters "ä", 40000
# bytes) runs with "kalix -xrun": the run fails, and the report "Error in
# automatic mode!" on standard error shows the command's start cut between
# two characters, never inside one.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config/kalix)
string(REPEAT "ä" 20000 long)
file(WRITE ${WORK}/long.kn ">s=\"${long}\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK} XDG_CONFIG_HOME=${WORK}/config
  LC_ALL=C.UTF-8 ${KALIX} -xrun long.kn
  WORKING_DIRECTORY ${WORK}
  OUTPUT_VARIABLE output
  ERROR_FILE ${WORK}/errors.txt
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "exit status ${status}, expected 1\n${output}")
endif()
# The report's last line: "s=\"" and whole characters "ä" (C3 A4).
file(READ ${WORK}/errors.txt errors HEX)
if(NOT errors MATCHES "0a733d22(c3a4)+0a$")
  string(LENGTH "${errors}" digits)
  math(EXPR start "${digits} - 40")
  string(SUBSTRING "${errors}" ${start} -1 tail)
  message(FATAL_ERROR "the report does not end between characters; its last bytes: ${tail}")
endif()
