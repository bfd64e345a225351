# WendaxConfig.cmake: find_package(Wendax) gives the imported target Wendax::wendax, the shared
# library with its include folder.
include(${CMAKE_CURRENT_LIST_DIR}/WendaxTargets.cmake)
