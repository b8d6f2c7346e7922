# Notebooks with names beyond ASCII, run with "kalix -codepage 1252 -xrun"
# in a UTF-8 locale: the names cross between the code page and the file
# system. NOTEBOOK (a 1252 notebook whose command inserts a picture with a
# caption "bild_ä") runs as "nb_ä.kn": its picture file, the image line of
# the saved notebook and the HTML export's title and link all name
# "nb_ä-001-bild_ä.png" as the system does. Then the notebook
# "code_page_image_comment.kn" beside NOTEBOOK, whose comment "image: "
# shows that picture, runs as "zwei_ä.kn": the picture is found and saved
# again under the notebook's own name. Last, a program file "prog_ä.k"
# named on the command line with the word "wort_ä" after it is loaded, and
# kalixarg gives the word in the code page (its "ä" is the one byte 228).
include(${CMAKE_CURRENT_LIST_DIR}/notebook_runs.cmake)
get_filename_component(source ${NOTEBOOK} DIRECTORY)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config/kalix)
file(COPY_FILE ${NOTEBOOK} "${WORK}/nb_ä.kn")
file(COPY_FILE ${source}/code_page_image_comment.kn "${WORK}/zwei_ä.kn")

function(run_notebook name)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK} XDG_CONFIG_HOME=${WORK}/config
    LC_ALL=C.UTF-8 ${KALIX} -codepage 1252 -xrun ${name}
    WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT 60)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${name}: exit status ${status}\n${output}\n${errors}")
  endif()
endfunction()

function(expect_file name)
  if(NOT EXISTS "${WORK}/${name}")
    file(GLOB_RECURSE there RELATIVE ${WORK} ${WORK}/*)
    message(FATAL_ERROR "no file ${name}; the folder holds: ${there}")
  endif()
endfunction()

function(expect_text name text)
  file(READ "${WORK}/${name}" content)
  string(FIND "${content}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name} lacks \"${text}\":\n${content}")
  endif()
endfunction()

run_notebook(nb_ä.kn)
expect_file(images/nb_ä-001-bild_ä.png)
expect_text(nb_ä.kn " %image% nb_ä-001-bild_ä.png")
expect_text(nb_ä.html "<title>nb_ä</title>")
expect_text(nb_ä.html "src=\"images/nb_ä-001-bild_ä.png\"")

run_notebook(zwei_ä.kn)
expect_file(images/zwei_ä-001.png)
expect_text(zwei_ä.kn "% %image% zwei_ä-001.png")

file(WRITE "${WORK}/prog_ä.k" "strtochar(kalixarg(1))\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E echo quit
  COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK} XDG_CONFIG_HOME=${WORK}/config
    LC_ALL=C.UTF-8 ${KALIX} -codepage 1252 prog_ä.k wort_ä
  WORKING_DIRECTORY ${WORK}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  TIMEOUT 60)
string(REGEX REPLACE "[ \n]" "" output "${output}")
if(NOT output STREQUAL "[119,111,114,116,95,228]")
  message(FATAL_ERROR "prog_ä.k wort_ä printed:\n${output}\n${errors}")
endif()
