# Installs the two library flavours, the public headers and a CMake package, so that a
# project uses Kestrel with
#
#   find_package(kestrel REQUIRED)
#   target_link_libraries(app PRIVATE kestrel::kestrel)            # Connector/C
#   target_link_libraries(app PRIVATE kestrel::kestrel_embedded)   # embedded server
#
# The layers' object libraries are build-time only: their objects are inside the static
# libraries, and the libraries' link interface names the client libraries by plain name.
# Only the public headers (include/kestrel/) are installed; what the layers share among
# themselves (the binding's interface to the library, each layer's own headers) stays in
# source/.
include(CMakePackageConfigHelpers)

set(KESTREL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/kestrel)

install(TARGETS kestrel kestrel_embedded
        EXPORT kestrelTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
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
