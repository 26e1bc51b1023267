# The browser build of the wimbly target (WIMBLY_PLATFORM=web, configured by tools/web/build.sh):
# wimbly.js + wimbly.wasm + wimbly.data, which holds the assets and the fonts the app reads, at
# the paths the desktop reads them from. What the page relies on: tools/web/MODULE.md.
set(WIMBLY_WEB_THREADS OFF)
if(CMAKE_CXX_FLAGS MATCHES "-pthread")
  set(WIMBLY_WEB_THREADS ON)
endif()

# The fonts engine/render/Font.cpp looks for first; the colour emoji font only when the emoji
# pictures were not made at build time (build-web/baked/emoji, see tools/web/PICTURES.md).
set(WIMBLY_WEB_FONTS /usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf
                     /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf
                     /usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf)
set(WIMBLY_WEB_BAKED ${CMAKE_BINARY_DIR}/baked)
set(WIMBLY_WEB_FILES "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets" "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/demo")
if(IS_DIRECTORY ${WIMBLY_WEB_BAKED}/emoji)
  list(APPEND WIMBLY_WEB_FILES "SHELL:--preload-file ${WIMBLY_WEB_BAKED}@/baked")
else()
  list(APPEND WIMBLY_WEB_FONTS /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf)
endif()
foreach(font IN LISTS WIMBLY_WEB_FONTS)
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "The browser build packs ${font}: install the fonts (fonts-quicksand, fonts-noto-core, "
                        "fonts-noto-color-emoji)")
  endif()
  list(APPEND WIMBLY_WEB_FILES "SHELL:--preload-file ${font}@${font}")
endforeach()

set(WIMBLY_WEB_EXPORTS _main _malloc _free _wimbly_scene _wimbly_objects _wimbly_frames _wimbly_latency _wimbly_durable_done)
string(REPLACE ";" "," WIMBLY_WEB_EXPORTS "${WIMBLY_WEB_EXPORTS}")
target_link_options(wimbly PRIVATE
  ${WIMBLY_WEB_FILES}
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1
  "-sEXPORTED_FUNCTIONS=${WIMBLY_WEB_EXPORTS}"
  "-sEXPORTED_RUNTIME_METHODS=UTF8ToString,addRunDependency,removeRunDependency,FS,IDBFS,ENV"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/tools/web/pre.js")
if(WIMBLY_WEB_THREADS)
  # Workers made before main, and never one more: a worker made later starts only once main
  # gives the page its turn, which it cannot while it waits for that thread. So a thread past
  # the pool fails to start (STRICT=2) and its user copes (engine/base/Threads.h): it does the
  # work itself, or waits for a running one. 8: the 4 that live as long as the app (services 2,
  # save queue, audio decode), 3 thumbnail decoders or outline helpers, and one for a web
  # request, a save's thumbnail or the settings' opening. Each worker costs the tab about 4 MB.
  set(WIMBLY_WEB_POOL 8 CACHE STRING "Browser build: the workers made before main")
  target_link_options(wimbly PRIVATE -sPTHREAD_POOL_SIZE=${WIMBLY_WEB_POOL} -sPTHREAD_POOL_SIZE_STRICT=2)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/base/web/ThreadsWeb.cpp TARGET_DIRECTORY wimbly_engine_base
                              PROPERTIES COMPILE_DEFINITIONS WIMBLY_WEB_POOL=${WIMBLY_WEB_POOL})
endif()
option(WIMBLY_WEB_CHECKS "Browser build: emscripten's run-time checks and function names in stack traces" OFF)
if(WIMBLY_WEB_CHECKS)
  target_link_options(wimbly PRIVATE -sASSERTIONS=1 --profiling-funcs)
endif()
set_property(TARGET wimbly APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/pre.js)
set_target_properties(wimbly PROPERTIES SUFFIX .js)

# Files on emscripten's file system are POSIX files: the web build shares the Linux code for
# them, and only their durability is its own (engine/base/web/DurableWeb.cpp).
target_sources(wimbly_engine_base PRIVATE ${CMAKE_SOURCE_DIR}/engine/base/linux/FilesLinux.cpp)

# clang reads the JSON record macro's unused writer (a record only read, in an unnamed
# namespace) as unused; gcc, for the desktop, does not.
set_source_files_properties(${CMAKE_SOURCE_DIR}/scenes/draw/PageCatalog.cpp TARGET_DIRECTORY wimbly_scenes_draw
                            PROPERTIES COMPILE_OPTIONS -Wno-unused-function)
