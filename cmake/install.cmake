# install.cmake: what `cmake --install` lays out for a host (tools/sdk.sh runs it for both targets).
#
#   Windows  include/wendax.h
#            bin/wendax.dll          stripped
#            lib/libwendax.dll.a     import library for mingw hosts
#            lib/wendax.lib          import library for MSVC hosts (short import format)
#            lib/wendax.def          the exports for MSVC hosts that make their own import library
#   Linux    include/wendax.h, include/wendax/ (platform.h, softgdi.h)
#            lib/libwendax.so.<version>, .so.<major> (the soname), .so
#            lib/cmake/Wendax/       find_package(Wendax) gives Wendax::wendax
#            lib/pkgconfig/wendax.pc
#
# Nothing else is installed: the tests, the static library and the examples stay in the build tree.
# The wendax_sdk target builds everything the install copies.
add_custom_target(wendax_sdk ALL DEPENDS wendax)

install(FILES ${CMAKE_SOURCE_DIR}/include/wendax.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

if(WIN32)
  # The MSVC import library, from the hosts' .def. llvm-dlltool writes the short import format that
  # lib.exe writes; -k imports a stdcall export by its plain name, as the DLL exports it.
  find_program(WX_LLVM_DLLTOOL NAMES llvm-dlltool REQUIRED)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/wendax.lib
                     COMMAND ${WX_LLVM_DLLTOOL} -m i386 -k -d ${CMAKE_BINARY_DIR}/wendax-msvc.def
                             -l ${CMAKE_BINARY_DIR}/wendax.lib
                     DEPENDS ${CMAKE_BINARY_DIR}/wendax-msvc.def
                     COMMENT "Writing the MSVC import library wendax.lib")
  add_custom_target(wendax_msvc_import_library DEPENDS ${CMAKE_BINARY_DIR}/wendax.lib)
  add_dependencies(wendax_sdk wendax_msvc_import_library)

  install(TARGETS wendax RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${CMAKE_BINARY_DIR}/wendax.lib DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${CMAKE_BINARY_DIR}/wendax-msvc.def DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME wendax.def)
  # The build tree keeps its symbols for debugging under Wine; the installed DLL has none.
  install(CODE "
    set(dll \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/wendax.dll\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all \"\${dll}\" RESULT_VARIABLE stripped)
    if(NOT stripped EQUAL 0)
      message(FATAL_ERROR \"could not strip \${dll}\")
    endif()")
else()
  install(TARGETS wendax EXPORT WendaxTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/wendax DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

  include(CMakePackageConfigHelpers)
  set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Wendax)
  install(EXPORT WendaxTargets NAMESPACE Wendax:: DESTINATION ${package_dir})
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/WendaxConfigVersion.cmake
                                   COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/WendaxConfig.cmake ${CMAKE_BINARY_DIR}/WendaxConfigVersion.cmake
          DESTINATION ${package_dir})

  # The .pc file finds the prefix from its own place, so that the SDK folder can move.
  file(RELATIVE_PATH pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/wendax.pc.in ${CMAKE_BINARY_DIR}/wendax.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/wendax.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
