# Installs the two library flavours, the public headers, a CMake package and a pkg-config
# file per flavour, so that a project uses Kestrel with
#
#   find_package(kestrel REQUIRED)
#   target_link_libraries(app PRIVATE kestrel::kestrel)            # Connector/C
#   target_link_libraries(app PRIVATE kestrel::kestrel_embedded)   # embedded server
#
# or with `pkg-config --cflags --libs kestrel` (or kestrel_embedded).
#
# The layers' object libraries are build-time only: their objects are inside the flavour
# libraries, and the libraries' link interface names the client libraries by plain name.
# Only the public headers (include/kestrel/) are installed; what the layers share among
# themselves (the binding's interface to the library, each layer's own headers) stays in
# source/.
include(CMakePackageConfigHelpers)

set(KESTREL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/kestrel)

install(TARGETS kestrel kestrel_embedded
        EXPORT kestrelTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/kestrel
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT kestrelTargets
        NAMESPACE kestrel::
        DESTINATION ${KESTREL_INSTALL_CMAKEDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/kestrelConfig.cmake.in
    ${PROJECT_BINARY_DIR}/kestrelConfig.cmake
    INSTALL_DESTINATION ${KESTREL_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kestrelConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kestrelConfig.cmake
              ${PROJECT_BINARY_DIR}/kestrelConfigVersion.cmake
        DESTINATION ${KESTREL_INSTALL_CMAKEDIR})

# pkg-config files. The prefix is found from the file's own place (${pcfiledir}), so the
# file stays right for any --prefix given at install time. A static flavour needs its
# client libraries on the program's link line; a shared one has them as its own
# dependencies and lists them as private.
set(KESTREL_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH KESTREL_PC_PREFIX_FROM_PCFILEDIR
     /prefix/${KESTREL_INSTALL_PKGCONFIGDIR} /prefix)
string(REGEX REPLACE "/$" "" KESTREL_PC_PREFIX_FROM_PCFILEDIR "${KESTREL_PC_PREFIX_FROM_PCFILEDIR}")
foreach(flavour kestrel kestrel_embedded)
  get_property(link_items GLOBAL PROPERTY KESTREL_LINK_ITEMS_${flavour})
  set(KESTREL_PC_CLIENT_LIBS "")
  foreach(item IN LISTS link_items)
    if(NOT item MATCHES "^-")
      set(item "-l${item}")
    endif()
    string(APPEND KESTREL_PC_CLIENT_LIBS " ${item}")
  endforeach()
  string(STRIP "${KESTREL_PC_CLIENT_LIBS}" KESTREL_PC_CLIENT_LIBS)
  set(KESTREL_PC_NAME ${flavour})
  if(BUILD_SHARED_LIBS)
    set(KESTREL_PC_LIBS "-l${flavour}")
    set(KESTREL_PC_LIBS_PRIVATE "${KESTREL_PC_CLIENT_LIBS}")
  else()
    set(KESTREL_PC_LIBS "-l${flavour} ${KESTREL_PC_CLIENT_LIBS}")
    set(KESTREL_PC_LIBS_PRIVATE "")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/kestrel.pc.in ${PROJECT_BINARY_DIR}/${flavour}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${flavour}.pc DESTINATION ${KESTREL_INSTALL_PKGCONFIGDIR})
endforeach()
