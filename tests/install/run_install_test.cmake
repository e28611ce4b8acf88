# Runs with cmake -P: installs the build KESTREL_BUILD_DIR into a scratch prefix, then
# configures, builds and runs the consumer project in KESTREL_CONSUMER_SOURCE_DIR with
# find_package(kestrel) against that prefix, using the same compiler and flags.
foreach(required KESTREL_BUILD_DIR KESTREL_CONSUMER_SOURCE_DIR KESTREL_SCRATCH_DIR
                 KESTREL_CXX_COMPILER)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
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

foreach(program consumer_client consumer_embedded)
  execute_process(COMMAND ${consumer_build}/${program}
                  OUTPUT_VARIABLE output RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT output STREQUAL "kestrel consumer: installed\n")
    message(FATAL_ERROR "${program} exited with ${result} and printed '${output}'")
  endif()
  message(STATUS "${program}: ${output}")
endforeach()
file(REMOVE_RECURSE ${KESTREL_SCRATCH_DIR})
