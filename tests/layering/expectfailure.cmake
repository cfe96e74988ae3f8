# Runs the layering check on a tree of known bad includes: passes only when the check fails and
# names exactly the files, lines and rules of the expected output, so that a check that finds
# nothing, or flags allowed includes, cannot pass.
# Called with -DPYTHON=... -DCHECK=... -DTREE=... -DWIDGETS=...
execute_process(
    COMMAND "${PYTHON}" "${CHECK}" "${TREE}" "${WIDGETS}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
file(READ "${TREE}/expected.txt" expected)
if(result EQUAL 0)
    message(FATAL_ERROR "The layering check passed a tree of bad includes:\n${output}")
endif()
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "The layering check reported\n${output}\ninstead of\n${expected}")
endif()
