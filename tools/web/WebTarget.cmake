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

set(WIMBLY_WEB_EXPORTS _main _wimbly_scene _wimbly_objects _wimbly_frames _wimbly_latency)
string(REPLACE ";" "," WIMBLY_WEB_EXPORTS "${WIMBLY_WEB_EXPORTS}")
target_link_options(wimbly PRIVATE
  ${WIMBLY_WEB_FILES}
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1
  "-sEXPORTED_FUNCTIONS=${WIMBLY_WEB_EXPORTS}"
  "-sEXPORTED_RUNTIME_METHODS=UTF8ToString,addRunDependency,removeRunDependency,FS,IDBFS,ENV"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/tools/web/pre.js")
if(WIMBLY_WEB_THREADS)
  # Workers made before main, so that a thread started from the main thread never waits on the
  # page to make one (it cannot while main runs).
  target_link_options(wimbly PRIVATE -sPTHREAD_POOL_SIZE=12)
endif()
option(WIMBLY_WEB_CHECKS "Browser build: emscripten's run-time checks and function names in stack traces" OFF)
if(WIMBLY_WEB_CHECKS)
  target_link_options(wimbly PRIVATE -sASSERTIONS=1 --profiling-funcs)
endif()
set_property(TARGET wimbly APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/pre.js)
set_target_properties(wimbly PROPERTIES SUFFIX .js)

# Until web requests go through a transport of the browser's own, engine/platform's libcurl
# loader builds against libcurl's headers and finds no libcurl at run time: nothing is fetched.
file(GLOB WIMBLY_CURL_HEADERS /usr/include/curl /usr/include/*/curl)
if(EXISTS ${CMAKE_SOURCE_DIR}/engine/platform/Curl.cpp AND WIMBLY_CURL_HEADERS)
  list(GET WIMBLY_CURL_HEADERS 0 WIMBLY_CURL_HEADERS)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/curl-headers)
  file(CREATE_LINK ${WIMBLY_CURL_HEADERS} ${CMAKE_BINARY_DIR}/curl-headers/curl SYMBOLIC)
  target_compile_options(wimbly_engine_platform PRIVATE "SHELL:-idirafter ${CMAKE_BINARY_DIR}/curl-headers")
endif()
