# Reads Nivra's identity (product name, version, description, identifier,
# executable) from the program's own definition, so the build, the installed
# files and the package never disagree with `nivra --version` or the window.
# Sets NIVRA_PRODUCT_NAME, NIVRA_VERSION, NIVRA_DESCRIPTION,
# NIVRA_PACKAGE_NAME, NIVRA_IDENTIFIER and NIVRA_EXECUTABLE.
set(identity_header "${CMAKE_CURRENT_LIST_DIR}/../src/common/identity.hpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${identity_header}")
file(STRINGS "${identity_header}" identity_lines
  REGEX "^inline constexpr std::string_view [a-z_]+ = \"[^\"]*\";$")
foreach(line IN LISTS identity_lines)
  string(REGEX MATCH "std::string_view ([a-z_]+) = \"([^\"]*)\"" matched "${line}")
  string(TOUPPER "${CMAKE_MATCH_1}" key)
  set(NIVRA_${key} "${CMAKE_MATCH_2}")
endforeach()
foreach(key PRODUCT_NAME VERSION DESCRIPTION IDENTIFIER EXECUTABLE)
  if(NOT DEFINED NIVRA_${key})
    message(FATAL_ERROR "${identity_header} does not define the identity's ${key}")
  endif()
endforeach()
