# The Python module `hexnote` (src/python), built with pybind11 against the interpreter found, into
# build/<preset>/python beside its type stubs; installed where that interpreter finds modules under
# the install prefix, as the component `python` (the Debian package python3-hexnote).
set_property(TARGET hexnote_core hexnote_platform hexnote_engine PROPERTY
             POSITION_INDEPENDENT_CODE ON)
# Calls within the static libraries stay direct, as in the program.
target_compile_options(hexnote_warnings INTERFACE -fno-semantic-interposition)

set(HEXNOTE_PYTHON_DIR ${CMAKE_CURRENT_BINARY_DIR}/python)
pybind11_add_module(hexnote_python MODULE src/python/hexnote_python.cpp)
target_link_libraries(hexnote_python PRIVATE hexnote_engine hexnote_warnings)
target_compile_definitions(hexnote_python PRIVATE HEXNOTE_VERSION="${PROJECT_VERSION}")
set_target_properties(hexnote_python PROPERTIES OUTPUT_NAME hexnote
                      LIBRARY_OUTPUT_DIRECTORY ${HEXNOTE_PYTHON_DIR})
add_custom_command(OUTPUT ${HEXNOTE_PYTHON_DIR}/hexnote.pyi
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/src/python/hexnote.pyi
          ${HEXNOTE_PYTHON_DIR}/hexnote.pyi
  DEPENDS ${PROJECT_SOURCE_DIR}/src/python/hexnote.pyi)
add_custom_target(hexnote_python_stubs ALL DEPENDS ${HEXNOTE_PYTHON_DIR}/hexnote.pyi)

# Where the interpreter looks for modules under the prefix: Debian's own in /usr/lib/python3/
# dist-packages, and its local ones in /usr/local/lib/python3.N/dist-packages; other interpreters
# in their platform library under the prefix; under the user's own base (~/.local, or
# $PYTHONUSERBASE), where that user's interpreter looks: lib/python3.N/site-packages. Decided when
# installing, so that a package made with another prefix than the build's gets its own.
execute_process(
  COMMAND ${Python_EXECUTABLE} -c "
import sys, sysconfig
debian = 'deb_system' in sysconfig.get_scheme_names()
local = ('lib/python3.%d/dist-packages' % sys.version_info[1] if debian else
         sysconfig.get_path('platlib', 'posix_prefix', vars={'base': '@', 'platbase': '@'})[2:])
user = sysconfig.get_path('platlib', 'posix_user', vars={'userbase': '@'})[2:]
print(('lib/python3/dist-packages' if debian else local) + ';' + local + ';' + user)
"
  OUTPUT_VARIABLE HEXNOTE_PYTHON_DIRS OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
list(GET HEXNOTE_PYTHON_DIRS 0 HEXNOTE_PYTHON_SYSTEM_DIR)
list(GET HEXNOTE_PYTHON_DIRS 1 HEXNOTE_PYTHON_LOCAL_DIR)
list(GET HEXNOTE_PYTHON_DIRS 2 HEXNOTE_PYTHON_USER_DIR)
install(CODE "
  if(DEFINED ENV{PYTHONUSERBASE})
    set(hexnote_user_base \"\$ENV{PYTHONUSERBASE}\")
  else()
    set(hexnote_user_base \"\$ENV{HOME}/.local\")
  endif()
  file(REAL_PATH \"\${hexnote_user_base}\" hexnote_user_base)
  file(REAL_PATH \"\${CMAKE_INSTALL_PREFIX}\" hexnote_prefix)
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(hexnote_python_dir \"\${CMAKE_INSTALL_PREFIX}/${HEXNOTE_PYTHON_SYSTEM_DIR}\")
  elseif(hexnote_prefix STREQUAL hexnote_user_base)
    set(hexnote_python_dir \"\${CMAKE_INSTALL_PREFIX}/${HEXNOTE_PYTHON_USER_DIR}\")
  else()
    set(hexnote_python_dir \"\${CMAKE_INSTALL_PREFIX}/${HEXNOTE_PYTHON_LOCAL_DIR}\")
  endif()
  file(INSTALL \"$<TARGET_FILE:hexnote_python>\" \"${HEXNOTE_PYTHON_DIR}/hexnote.pyi\"
       DESTINATION \"\${hexnote_python_dir}\")
" COMPONENT python)
