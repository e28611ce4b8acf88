# Runs with cmake -P: installs the build KESTREL_BUILD_DIR into a scratch prefix, then
# configures and builds the consumer project in KESTREL_CONSUMER_SOURCE_DIR (the README's
# quick start, once per library flavour) with find_package(kestrel) against that prefix,
# using the same compiler and flags, and runs both programs on the test server: once with
# the test account, which must list the two character sets, and once with a wrong
# password, which must end in the program's failure branch. It also checks that README.md
# quotes the quick start's source exactly.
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

execute_process(COMMAND ${CMAKE_COMMAND} --install ${KESTREL_BUILD_DIR} --prefix ${prefix}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${KESTREL_CONSUMER_SOURCE_DIR} -B ${consumer_build}
                        -DCMAKE_PREFIX_PATH=${prefix}
                        -DCMAKE_CXX_COMPILER=${KESTREL_CXX_COMPILER}
                        -DCMAKE_CXX_FLAGS=${KESTREL_CXX_FLAGS}
                        -DCMAKE_EXE_LINKER_FLAGS=${KESTREL_CXX_FLAGS}
                        -DCMAKE_BUILD_TYPE=${KESTREL_BUILD_TYPE}
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${consumer_build}
                COMMAND_ERROR_IS_FATAL ANY)

set(expected_output "latin1: up to 1 bytes a character\nutf8mb4: up to 4 bytes a character\n")
foreach(program quick_start_client quick_start_embedded)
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
