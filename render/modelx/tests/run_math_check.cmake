# Runs math_cases and has check_math.py (python3 with numpy) recompute its answers.
execute_process(COMMAND ${CASES} OUTPUT_VARIABLE cases RESULT_VARIABLE ran TIMEOUT 60)
if(NOT ran EQUAL 0)
    message(FATAL_ERROR "math_cases exit ${ran}")
endif()
file(WRITE ${WORK}/math_cases.txt "${cases}")
execute_process(COMMAND ${PYTHON} -B ${CHECK} INPUT_FILE ${WORK}/math_cases.txt
                RESULT_VARIABLE checked ERROR_VARIABLE complaint TIMEOUT 60)
file(REMOVE ${WORK}/math_cases.txt)
if(NOT checked EQUAL 0)
    message(FATAL_ERROR "check_math.py: ${complaint}")
endif()
