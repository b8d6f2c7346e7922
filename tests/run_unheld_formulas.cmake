# Runs NOTEBOOK, a UTF-8 notebook whose formula comments hold characters
# that code page 1252 cannot hold, with "kalix -codepage 1252 -xrun" twice
# in one folder: with LaTeX, which renders the formulas from the text the
# file held (a formula LaTeX cannot set fails, naming its character; none
# is rendered or saved with "?"), and without LaTeX on the search path,
# which keeps the pictures and the formulas as the file held them. After
# each run the saved notebook equals NOTEBOOK's ".xrun.kn" file. Without
# latex or dvipng the test is skipped.
include(${CMAKE_CURRENT_LIST_DIR}/notebook_runs.cmake)
require_programs("texlive-latex-base, dvipng" latex dvipng)
prepare_notebook_run()

xrun_saved_notebook(OPTIONS -codepage 1252)
expect_texts("${errors}" "! LaTeX Error: Unicode character ? (U+03B1)")
file(READ ${WORK}/${stem}.html page)
expect_texts("${page}" "$$\\text{Łódź}$$")
xrun_saved_notebook(OPTIONS -codepage 1252 SEARCH_PATH /nonexistent)
expect_texts("${errors}" "Latex could not be found.")
