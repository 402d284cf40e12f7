# The program's version and the live-update address, as headers generated into the build tree.
#
# A distributor sets the address of the version information file and the public half of the key
# the packages are signed with (docs/live-update.md); a build without them says so when asked to
# check for updates rather than guessing a server.
set(LINKWRIGHT_UPDATE_URL "" CACHE STRING
    "Address (http or https) of the live-update version information file; empty: no live update")
set(LINKWRIGHT_UPDATE_PUBLIC_KEY "" CACHE STRING
    "Ed25519 public key (64 hex digits or base64) the update packages are signed with")
if(LINKWRIGHT_UPDATE_URL AND NOT LINKWRIGHT_UPDATE_PUBLIC_KEY)
  message(FATAL_ERROR "LINKWRIGHT_UPDATE_URL is set but LINKWRIGHT_UPDATE_PUBLIC_KEY is empty: "
                      "an update address needs the key its packages are checked with")
endif()

set(LW_GENERATED_INCLUDE "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/templates/ProgramVersion.h.in"
               "${LW_GENERATED_INCLUDE}/ProgramVersion.h" @ONLY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/templates/UpdateAddress.h.in"
               "${LW_GENERATED_INCLUDE}/UpdateAddress.h" @ONLY)
add_library(lw_program_version INTERFACE)
target_include_directories(lw_program_version INTERFACE "${LW_GENERATED_INCLUDE}")
