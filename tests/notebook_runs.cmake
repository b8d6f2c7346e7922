# Steps shared by the scripts that run a notebook with "kalix -xrun".

# Ends the script, saying "SKIPPED:" and naming the Debian packages, unless
# each program named after them is on the search path.
macro(require_programs packages)
  foreach(program ${ARGN})
    find_program(${program}_program ${program})
    if(NOT ${program}_program)
      message("SKIPPED: ${program} is not installed (Debian packages ${packages})")
      return()
    endif()
  endforeach()
endmacro()

# A fresh folder WORK with its settings folder and a copy of NOTEBOOK; sets
# name, stem and source (the notebook's folder). A ".settings" file beside
# the notebook is the settings file of its home.
macro(prepare_notebook_run)
  get_filename_component(name ${NOTEBOOK} NAME)
  get_filename_component(stem ${NOTEBOOK} NAME_WE)
  get_filename_component(source ${NOTEBOOK} DIRECTORY)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK}/config/kalix)
  file(COPY ${NOTEBOOK} DESTINATION ${WORK})
  if(EXISTS ${source}/${stem}.settings)
    file(COPY_FILE ${source}/${stem}.settings ${WORK}/config/kalix/settings)
  endif()
endmacro()

# Fails unless every exported page in FOLDER passes xmllint's HTML parser
# without a word (valid UTF-8 among the rest).
function(expect_valid_pages folder)
  file(GLOB pages ${folder}/*.html)
  foreach(html ${pages})
    if(IS_DIRECTORY ${html})
      continue()
    endif()
    execute_process(COMMAND xmllint --html --noout ${html} RESULT_VARIABLE bad ERROR_VARIABLE why)
    if(bad OR why)
      message(FATAL_ERROR "${html} is not valid HTML:\n${why}")
    endif()
  endforeach()
endfunction()

# Fails unless the PNG file is shown at its own size.
function(expect_png_size file width height)
  file(READ ${file} header OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${header}" 0 8 w)
  string(SUBSTRING "${header}" 8 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  if(NOT w EQUAL width OR NOT h EQUAL height)
    message(FATAL_ERROR "${file} is ${w}x${h}, shown at ${width}x${height}")
  endif()
endfunction()

# Runs "kalix OPTIONS -xrun" on the notebook in WORK, its home there and
# standard input from /dev/null, with the program search path SEARCH_PATH
# (default: ours) and the ENVIRONMENT entries ("NAME=value"). Fails unless
# it ends with status 0 and the saved notebook equals NOTEBOOK's ".xrun.kn"
# file; the standard error output goes to `errors` in the caller.
function(xrun_saved_notebook)
  cmake_parse_arguments(RUN "" "SEARCH_PATH" "ENVIRONMENT;OPTIONS" ${ARGN})
  if(NOT RUN_SEARCH_PATH)
    set(RUN_SEARCH_PATH "$ENV{PATH}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK} XDG_CONFIG_HOME=${WORK}/config
    PATH=${RUN_SEARCH_PATH} ${RUN_ENVIRONMENT} ${KALIX} ${RUN_OPTIONS} -xrun ${name}
    WORKING_DIRECTORY ${WORK}
    INPUT_FILE /dev/null
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT 180)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "exit status ${status}\n${output}\n${errors}")
  endif()
  set(errors "${errors}" PARENT_SCOPE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${name}
                          ${source}/${stem}.xrun.kn RESULT_VARIABLE different)
  if(different)
    file(READ ${WORK}/${name} text)
    message(FATAL_ERROR "the saved notebook differs from ${stem}.xrun.kn:\n${text}\n${errors}")
  endif()
endfunction()

# Fails unless TEXT holds each of the further arguments.
function(expect_texts text)
  foreach(part ${ARGN})
    string(FIND "${text}" "${part}" at)
    if(at LESS 0)
      message(FATAL_ERROR "no \"${part}\" in:\n${text}")
    endif()
  endforeach()
endfunction()
