# cpack -G DEB builds a Debian package that holds the installed tree under /usr, with the
# example registry naming the package's own component folder.
#   cmake -DBUILD=<build tree> -DWORK=<scratch folder> -P package_test.cmake
cmake_minimum_required(VERSION 3.25)

function(fail)
  message(FATAL_ERROR "package test: ${ARGN}")
endfunction()

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND cpack -G DEB --config "${BUILD}/CPackConfig.cmake" -B "${WORK}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB packages "${WORK}/*.deb")
if(rc OR NOT packages)
  fail("cpack failed: ${out}${err}")
endif()
list(GET packages 0 package)
execute_process(COMMAND dpkg-deb --field "${package}" Package Version RESULT_VARIABLE rc OUTPUT_VARIABLE fields)
if(rc OR NOT fields MATCHES "Package: corvelint")
  fail("dpkg-deb --field: ${fields}")
endif()
execute_process(COMMAND dpkg-deb -x "${package}" "${WORK}/root" RESULT_VARIABLE rc)
foreach(file usr/bin/corvelimport usr/lib/corvelint/xeq/extrabridge.dll usr/share/man/man1/corvelimport.1
             usr/lib/cmake/corvelint/corvelintConfig.cmake)
  if(rc OR NOT EXISTS "${WORK}/root/${file}")
    fail("the package lacks /${file}")
  endif()
endforeach()
file(READ "${WORK}/root/usr/share/corvelint/registry.reg" registry)
if(NOT registry MATCHES "\"cortop\"=\"/usr/lib/corvelint\"")
  fail("the packaged registry does not name /usr/lib/corvelint")
endif()
file(REMOVE_RECURSE "${WORK}")
