# Installation and packaging: `cmake --install` into any prefix, and `cpack -G DEB`.
#
#   PREFIX/bin/corvelimport                    the command-line host
#   PREFIX/lib/libcorvel*.so                   the library and the platform stand-ins it links
#   PREFIX/lib/corvelint/xeq/extrabridge.dll   the data-extraction component, in its simulator folder
#   PREFIX/include/corvelint/                  the public headers (include "corvelint/corvelbuild.h")
#   PREFIX/lib/cmake/corvelint/                find_package(corvelint): corvelint::corvelint
#   PREFIX/lib/pkgconfig/corvelint.pc          pkg-config corvelint
#   PREFIX/share/corvelint/                    default model, settings, registry, and the examples
#   PREFIX/share/doc/corvelint/, share/man/man1/corvelimport.1
#
# Every installed file finds the others relative to itself ($ORIGIN run paths, a program that
# looks beside its own prefix), so a tree installed with any prefix runs from any folder.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CORVELINT_PLATFORM_LIBS corvel_winplat corvel_framework corvel_spreadsheet)
set(CORVELINT_COMPONENT_DIR ${CMAKE_INSTALL_LIBDIR}/corvelint)
set(CORVELINT_DATA_DIR ${CMAKE_INSTALL_DATADIR}/corvelint)

# The build tree has the same layout (bin/, lib/), so its programs and libraries carry their
# installed run paths from the start. Run paths rewritten at install are padded with empty entries
# in the build tree, and the loader reads an empty entry as the current folder: a program run there
# would load a library of that name from wherever the user runs it.
set_target_properties(corvelint ${CORVELINT_PLATFORM_LIBS} PROPERTIES INSTALL_RPATH "$ORIGIN"
                      BUILD_WITH_INSTALL_RPATH ON)
set(CORVELINT_PROGRAM_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
if(NOT CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  list(APPEND CORVELINT_PROGRAM_RPATH "$ORIGIN/../lib")  # the build tree's
endif()
set_target_properties(corvelimport PROPERTIES INSTALL_RPATH "${CORVELINT_PROGRAM_RPATH}"
                      BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS corvelint ${CORVELINT_PLATFORM_LIBS} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS corvelimport RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET extrabridge)
  # Installed in lib/corvelint/xeq, built in xeq/: the one run path names both places of lib/.
  set_target_properties(extrabridge PROPERTIES INSTALL_RPATH "$ORIGIN/../..;$ORIGIN/../lib"
                        BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS extrabridge LIBRARY DESTINATION ${CORVELINT_COMPONENT_DIR}/xeq)
endif()

# The headers keep their folders, so that the library's own includes resolve.
foreach(folder corvelint platform)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/corvelint
          FILES_MATCHING PATTERN "*.h")
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/examples/model.json ${PROJECT_SOURCE_DIR}/examples/settings.json
        DESTINATION ${CORVELINT_DATA_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/case.json ${PROJECT_SOURCE_DIR}/examples/network.xlsx
        DESTINATION ${CORVELINT_DATA_DIR}/examples)
# The example registry names the installed component's folder, which is known only at install
# time (`cmake --install --prefix` may choose it), so it is written then.
install(CODE "
  set(template \"${PROJECT_SOURCE_DIR}/examples/registry.reg.in\")
  set(folder \"\${CMAKE_INSTALL_PREFIX}/${CORVELINT_COMPONENT_DIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/writeregistry.cmake\")
  write_registry(\"\${template}\" \"\${folder}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CORVELINT_DATA_DIR}/registry.reg\")
")
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/cli.md ${PROJECT_SOURCE_DIR}/docs/case-format.md
              ${PROJECT_SOURCE_DIR}/docs/model-format.md ${PROJECT_SOURCE_DIR}/docs/registry.md
              ${PROJECT_SOURCE_DIR}/docs/workbook-format.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/corvelimport.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# find_package(corvelint) and pkg-config, both relative to where they are installed.
set(CORVELINT_INCLUDE_INSTALL_DIR ${CMAKE_INSTALL_INCLUDEDIR}/corvelint)
set(CORVELINT_LIB_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/corvelintConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/cmake/corvelintConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/corvelint
                              PATH_VARS CORVELINT_INCLUDE_INSTALL_DIR CORVELINT_LIB_INSTALL_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/corvelintConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/corvelintConfig.cmake ${PROJECT_BINARY_DIR}/cmake/corvelintConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/corvelint)
file(RELATIVE_PATH CORVELINT_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/corvelint.pc.in ${PROJECT_BINARY_DIR}/cmake/corvelint.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/cmake/corvelint.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# cpack -G DEB. The package is installed with DESTDIR, so the registry written at install time
# names the package's own prefix.
set(CPACK_PACKAGE_NAME corvelint)
set(CPACK_PACKAGE_VENDOR "corvelint")
set(CPACK_PACKAGE_CONTACT "corvelint maintainers <corvelint@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Imports steady-state process cases into a heat-integration host's framework")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libdeflate0, libpugixml1v5, libstdc++6, libc6")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_GENERATOR DEB)
include(CPack)
