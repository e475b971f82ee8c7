# One generated header gives every program its version for --version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
               ${PROJECT_BINARY_DIR}/generated/vorix_version.h @ONLY)
include_directories(${PROJECT_BINARY_DIR}/generated)
