# write_registry(TEMPLATE FOLDER OUTPUT): the example registry with FOLDER as the folder that
# holds xeq/extrabridge.dll. Used at install time; the build tree's copy is made by configure_file.
function(write_registry template folder output)
  file(READ "${template}" text)
  # Inside a quoted registry value a backslash and a quote are escaped.
  string(REPLACE "\\" "\\\\" folder "${folder}")
  string(REPLACE "\"" "\\\"" folder "${folder}")
  string(REPLACE "@PROJECT_BINARY_DIR@" "${folder}" text "${text}")
  file(WRITE "${output}" "${text}")
  message(STATUS "Installing: ${output}")
endfunction()
