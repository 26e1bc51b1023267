# The page beside the browser build: included by the web target's CMake, after the wimbly
# target. After each link, tools/web/page.mjs copies web/ and the icons beside wimbly.js and
# writes the service worker with the list of files and their version.
find_program(WIMBLY_NODE node REQUIRED)
add_custom_command(TARGET wimbly POST_BUILD
  COMMAND ${WIMBLY_NODE} ${CMAKE_SOURCE_DIR}/tools/web/page.mjs $<TARGET_FILE_DIR:wimbly>
  COMMENT "The page and its service worker"
  VERBATIM)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/page.cmake)
