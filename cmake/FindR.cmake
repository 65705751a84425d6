# Defines R::R, the R library with its headers and those of cpp11, and RSCRIPT.
find_program(RSCRIPT Rscript REQUIRED)

function(ask_r variable expression)
  if(NOT ${variable})
    execute_process(COMMAND ${RSCRIPT} --vanilla -e "cat(${expression})" OUTPUT_VARIABLE answer
                    COMMAND_ERROR_IS_FATAL ANY)
    set(${variable} ${answer} CACHE PATH "R's answer to ${expression}" FORCE)
  endif()
endfunction()

ask_r(R_INCLUDE_DIR "R.home('include')")
ask_r(R_LIBRARY_DIR "R.home('lib')")
ask_r(CPP11_INCLUDE_DIR "system.file('include', package = 'cpp11', mustWork = TRUE)")
find_library(R_LIBRARY R HINTS ${R_LIBRARY_DIR} REQUIRED)

add_library(R::R SHARED IMPORTED)
# cpp11 bundles an older {fmt}, which must stay behind the system's on the include path.
set_target_properties(R::R PROPERTIES
  IMPORTED_LOCATION ${R_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${R_INCLUDE_DIR}
  INTERFACE_COMPILE_OPTIONS -idirafter${CPP11_INCLUDE_DIR})
