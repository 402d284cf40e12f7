# The header-only libraries of a cross build come from the build machine's packages. Their
# package files would put all of /usr/include on the include path, where the build machine's C
# library headers would shadow the target's: expose only the libraries' own folders instead.
set(LW_CROSS_HEADERS "${CMAKE_BINARY_DIR}/cross-headers")
file(MAKE_DIRECTORY "${LW_CROSS_HEADERS}")
foreach(folder nlohmann CLI)
  if(NOT EXISTS "/usr/include/${folder}")
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK "/usr/include/${folder}" "${LW_CROSS_HEADERS}/${folder}" SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${LW_CROSS_HEADERS}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${LW_CROSS_HEADERS}")
