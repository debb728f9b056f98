# The options of a C library's semihosting runtime (scripts/runtime-flags), for cross builds:
# velmor_runtime_flags(newlib compile OUT) sets OUT to the list of options that part prints.
function(velmor_runtime_flags runtime part out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_C_COMPILER}
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../scripts/runtime-flags ${runtime} ${part}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()
