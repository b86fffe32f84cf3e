# ctest's install_answers_help: `cmake --install` of the build folder into a scratch prefix, then
# the installed launcher asked for its usage with no display, no settings and no source tree
# around it. Run as cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
endif()
foreach(file bin/launcher bin/dbfdump bin/sign_program share/doc/launcher/launcher.conf.example
             share/doc/launcher/configuration.md)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "${file} is not installed in ${PREFIX}")
  endif()
endforeach()
execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
                        HOME=${PREFIX} XDG_CONFIG_HOME=${PREFIX}/config ${PREFIX}/bin/launcher --help
                WORKING_DIRECTORY ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "Usage: launcher" OR NOT out MATCHES "--call NAME")
  message(FATAL_ERROR "the installed launcher --help: status ${status}\n${out}${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
