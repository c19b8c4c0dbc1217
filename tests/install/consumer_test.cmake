# A tiny program built against the installed tree (left by install_test.cmake): once through
# find_package(corvelint), once through pkg-config; each imports the installed example workbook.
#   cmake -DPREFIX=<prefix> -DSOURCE=<this folder> -DWORK=<scratch folder> -P consumer_test.cmake
cmake_minimum_required(VERSION 3.25)

function(fail)
  message(FATAL_ERROR "consumer test: ${ARGN}")
endfunction()

function(run_consumer program)
  execute_process(COMMAND "${program}" "${PREFIX}/share/corvelint/examples/network.xlsx"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc OR NOT out MATCHES "^items [1-9][0-9]")
    fail("${program} answered ${rc}: ${out}${err}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}/consumer" -B "${WORK}/cmake"
                        "-DCMAKE_PREFIX_PATH=${PREFIX}" -DCMAKE_BUILD_TYPE=Release
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(rc)
  fail("configuring against the package config failed: ${err}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK}/cmake" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc)
  fail("building against the package config failed: ${out}${err}")
endif()
run_consumer("${WORK}/cmake/consumer")

execute_process(COMMAND env "PKG_CONFIG_PATH=${PREFIX}/lib/pkgconfig" pkg-config --cflags --libs corvelint
                RESULT_VARIABLE rc OUTPUT_VARIABLE flags ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
if(rc)
  fail("pkg-config corvelint failed: ${err}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
execute_process(COMMAND c++ "${SOURCE}/consumer/main.cpp" -o "${WORK}/pkgconfig-consumer" ${flags}
                        "-Wl,-rpath,${PREFIX}/lib" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc)
  fail("building with the pkg-config flags failed: ${err}")
endif()
run_consumer("${WORK}/pkgconfig-consumer")
file(REMOVE_RECURSE "${WORK}")
