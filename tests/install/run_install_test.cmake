# Runs with cmake -P: installs the build KESTREL_BUILD_DIR into a scratch prefix, then
# builds the README's quick start (KESTREL_CONSUMER_SOURCE_DIR) against that prefix once per
# library flavour, with find_package(kestrel) and with pkg-config, using the same compiler
# and flags, and runs every program on the test server: once with the test account, which
# must list the two character sets, and once with a wrong password, which must end in the
# program's failure branch. A consumer that links both flavours into one program must be
# refused when its build is generated. It also checks that README.md quotes the quick
# start's source exactly.
#
# With KESTREL_SHARED_SOURCE_DIR set, it first configures and builds that source tree with
# BUILD_SHARED_LIBS=ON in the scratch folder and installs that build instead, which must
# hold the shared libraries and no static ones.
#
# The server's address and account come from the fixture's env file
# KESTREL_SERVER_ENV_FILE, or from the file the environment variable KESTREL_TEST_SERVER_ENV
# names, as for every other test.
foreach(required KESTREL_BUILD_DIR KESTREL_CONSUMER_SOURCE_DIR KESTREL_SCRATCH_DIR
                 KESTREL_CXX_COMPILER KESTREL_SERVER_ENV_FILE KESTREL_README)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

set(quick_start ${KESTREL_CONSUMER_SOURCE_DIR}/quick_start.cpp)
file(READ ${KESTREL_README} readme)
file(READ ${quick_start} quick_start_source)
string(FIND "${readme}" "```cpp\n${quick_start_source}```\n" quoted_at)
if(quoted_at EQUAL -1)
  message(FATAL_ERROR "${KESTREL_README} does not quote ${quick_start} exactly in a ```cpp block")
endif()

# The test server's settings as KEY=value lines.
set(env_file ${KESTREL_SERVER_ENV_FILE})
if(NOT "$ENV{KESTREL_TEST_SERVER_ENV}" STREQUAL "")
  set(env_file $ENV{KESTREL_TEST_SERVER_ENV})
endif()
if(NOT EXISTS ${env_file})
  message(FATAL_ERROR "no test server: cannot read ${env_file} (the CTest fixture fixture.server.start writes it)")
endif()
file(STRINGS ${env_file} server_settings)
foreach(line IN LISTS server_settings)
  if(line MATCHES "^(KESTREL_TEST_[A-Z_]+)=(.*)$")
    set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
foreach(setting HOST PORT USER PASSWORD)
  if(NOT DEFINED KESTREL_TEST_${setting})
    message(FATAL_ERROR "${env_file} lacks KESTREL_TEST_${setting}")
  endif()
  set(ENV{KESTREL_${setting}} "${KESTREL_TEST_${setting}}")
endforeach()

set(prefix ${KESTREL_SCRATCH_DIR}/prefix)
set(consumer_build ${KESTREL_SCRATCH_DIR}/consumer)
file(REMOVE_RECURSE ${KESTREL_SCRATCH_DIR})

set(installed_build ${KESTREL_BUILD_DIR})
if(DEFINED KESTREL_SHARED_SOURCE_DIR)
  set(installed_build ${KESTREL_SCRATCH_DIR}/shared-build)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${KESTREL_SHARED_SOURCE_DIR} -B ${installed_build}
                          -DBUILD_SHARED_LIBS=ON -DKESTREL_BUILD_TESTS=OFF -DKESTREL_BUILD_BENCH=OFF
                          -DKESTREL_BUILD_SAMPLER=OFF -DCMAKE_BUILD_TYPE=${KESTREL_BUILD_TYPE}
                          -DCMAKE_CXX_COMPILER=${KESTREL_CXX_COMPILER}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${installed_build} -j ${cores}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${installed_build} --prefix ${prefix}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE shared_libraries ${prefix}/*.so)
file(GLOB_RECURSE static_libraries ${prefix}/*.a)
if(DEFINED KESTREL_SHARED_SOURCE_DIR AND (static_libraries OR NOT shared_libraries))
  message(FATAL_ERROR "a shared build installed '${shared_libraries}' and '${static_libraries}'")
endif()

# A program that links both flavours is refused.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${KESTREL_CONSUMER_SOURCE_DIR}/both_flavours
                        -B ${KESTREL_SCRATCH_DIR}/both_flavours -DCMAKE_PREFIX_PATH=${prefix}
                        -DCMAKE_CXX_COMPILER=${KESTREL_CXX_COMPILER}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(result EQUAL 0 OR NOT errors MATCHES "KESTREL_CLIENT_LIBRARY")
  message(FATAL_ERROR "a program linking both flavours was not refused: ${result} '${errors}'")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${KESTREL_CONSUMER_SOURCE_DIR} -B ${consumer_build}
                        -DCMAKE_PREFIX_PATH=${prefix}
                        -DCMAKE_CXX_COMPILER=${KESTREL_CXX_COMPILER}
                        -DCMAKE_CXX_FLAGS=${KESTREL_CXX_FLAGS}
                        -DCMAKE_EXE_LINKER_FLAGS=${KESTREL_CXX_FLAGS}
                        -DCMAKE_BUILD_TYPE=${KESTREL_BUILD_TYPE}
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${consumer_build}
                COMMAND_ERROR_IS_FATAL ANY)

# The quick start built with pkg-config, once per flavour.
find_program(pkg_config pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} "")
file(GLOB_RECURSE pc_files ${prefix}/kestrel.pc)
get_filename_component(pc_dir "${pc_files}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
separate_arguments(consumer_flags UNIX_COMMAND "${KESTREL_CXX_FLAGS}")
foreach(flavour kestrel kestrel_embedded)
  execute_process(COMMAND ${pkg_config} --cflags --libs ${flavour}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  execute_process(COMMAND ${KESTREL_CXX_COMPILER} -std=c++20 ${consumer_flags}
                          ${KESTREL_CONSUMER_SOURCE_DIR}/quick_start.cpp ${flags}
                          -Wl,-rpath,${pc_dir}/.. -o ${consumer_build}/quick_start_pc_${flavour}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(expected_output "latin1: up to 1 bytes a character\nutf8mb4: up to 4 bytes a character\n")
foreach(program quick_start_client quick_start_embedded quick_start_pc_kestrel
                quick_start_pc_kestrel_embedded)
  set(ENV{KESTREL_PASSWORD} "${KESTREL_TEST_PASSWORD}")
  execute_process(COMMAND ${consumer_build}/${program}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT output STREQUAL expected_output OR NOT errors STREQUAL "")
    message(FATAL_ERROR "${program} exited with ${result}, printed '${output}' and '${errors}'")
  endif()
  message(STATUS "${program}: ${output}")

  set(ENV{KESTREL_PASSWORD} "not-the-password")
  execute_process(COMMAND ${consumer_build}/${program}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 1 OR NOT output STREQUAL "" OR NOT errors MATCHES "^failed: MYSQL/1045 ")
    message(FATAL_ERROR "${program} with a wrong password exited with ${result}, printed "
                        "'${output}' and '${errors}'")
  endif()
  message(STATUS "${program} with a wrong password: ${errors}")
endforeach()
file(REMOVE_RECURSE ${KESTREL_SCRATCH_DIR})
