# The installed tree: `cmake --install` into a fresh prefix, then the installed corvelimport run
# from another folder against the installed example, with nothing of the build or source tree.
#   cmake -DBUILD=<build tree> -DPREFIX=<prefix> -P install_test.cmake
cmake_minimum_required(VERSION 3.25)

function(fail)
  message(FATAL_ERROR "install test: ${ARGN}")
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(rc)
  fail("cmake --install failed: ${err}")
endif()
foreach(file bin/corvelimport lib/libcorvelint.so lib/corvelint/xeq/extrabridge.dll
             include/corvelint/corvelint/corvelbuild.h lib/cmake/corvelint/corvelintConfig.cmake
             lib/pkgconfig/corvelint.pc share/corvelint/model.json share/corvelint/settings.json
             share/corvelint/registry.reg share/corvelint/examples/case.json
             share/corvelint/examples/network.xlsx share/man/man1/corvelimport.1 share/doc/corvelint/cli.md)
  if(NOT EXISTS "${PREFIX}/${file}")
    fail("${file} is not installed")
  endif()
endforeach()

# The installed registry names the installed component, not the build tree.
file(READ "${PREFIX}/share/corvelint/registry.reg" registry)
string(FIND "${registry}" "${BUILD}/xeq" atBuild)
string(FIND "${registry}" "\"cortop\"=\"${PREFIX}/lib/corvelint\"" atPrefix)
if(NOT atBuild EQUAL -1 OR atPrefix EQUAL -1)
  fail("the installed registry does not name ${PREFIX}/lib/corvelint")
endif()

# From another folder, with no registry in the environment: both example imports.
set(elsewhere "${PREFIX}-elsewhere")
file(REMOVE_RECURSE "${elsewhere}")
file(MAKE_DIRECTORY "${elsewhere}")
execute_process(COMMAND env -u CORVELINT_REGISTRY "${PREFIX}/bin/corvelimport" --json
                WORKING_DIRECTORY "${elsewhere}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc)
  fail("the installed corvelimport failed (${rc}): ${err}")
endif()
string(JSON views LENGTH "${out}")
if(NOT views EQUAL 2)
  fail("expected the two example views, got ${views}")
endif()
foreach(i 0 1)
  string(JSON file GET "${out}" ${i} file)
  string(JSON items LENGTH "${out}" ${i} items)
  string(FIND "${file}" "${PREFIX}/share/corvelint/examples/" at)
  if(NOT at EQUAL 0 OR items LESS 10)
    fail("view ${i} imported ${file} (${items} items), not the installed example")
  endif()
endforeach()

# Every library the program and the component load comes from the prefix.
foreach(binary bin/corvelimport lib/corvelint/xeq/extrabridge.dll)
  execute_process(COMMAND ldd "${PREFIX}/${binary}" OUTPUT_VARIABLE libraries RESULT_VARIABLE rc)
  string(REGEX MATCHALL "libcorvel[a-z_]*\\.so => [^ ]+" found "${libraries}")
  if(rc OR NOT found)
    fail("ldd ${binary}: ${libraries}")
  endif()
  foreach(line ${found})
    string(FIND "${line}" "=> ${PREFIX}/" at)
    if(at EQUAL -1)
      fail("${binary} loads ${line}, not from the prefix")
    endif()
  endforeach()
endforeach()

# A copy of the tree in another prefix takes its default files from where it now is, and a
# default file missing there is missing (never taken from the source or build tree).
set(moved "${PREFIX}-moved")
file(REMOVE_RECURSE "${moved}")
file(COPY "${PREFIX}/" DESTINATION "${moved}" USE_SOURCE_PERMISSIONS)
file(REMOVE "${moved}/share/corvelint/settings.json")
execute_process(COMMAND env -u CORVELINT_REGISTRY "${moved}/bin/corvelimport" workbook
                        "${moved}/share/corvelint/examples/network.xlsx" --json
                WORKING_DIRECTORY "${elsewhere}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc)
  fail("the moved corvelimport failed (${rc}): ${err}")
endif()
execute_process(COMMAND env -u CORVELINT_REGISTRY "${moved}/bin/corvelimport" case
                        "${moved}/share/corvelint/examples/case.json"
                WORKING_DIRECTORY "${elsewhere}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "no simulator version is configured: set \"VantorVersion\" or give")
  fail("without its settings.json the moved corvelimport answered ${rc}: ${err}")
endif()
file(REMOVE_RECURSE "${moved}")
file(REMOVE_RECURSE "${elsewhere}")
