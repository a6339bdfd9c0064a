# The browser page, built with Emscripten: the engine, on the one thread of a Web Worker, as
# hexnote.js and hexnote.wasm, beside the page and the worker's script, in build/web.
set(HEXNOTE_WEB_DIR ${PROJECT_SOURCE_DIR}/build/web)

add_executable(hexnote_web src/web/hexnote_web.cpp)
target_link_libraries(hexnote_web PRIVATE hexnote_engine hexnote_warnings)
set_target_properties(hexnote_web PROPERTIES OUTPUT_NAME hexnote SUFFIX .js
                      RUNTIME_OUTPUT_DIRECTORY ${HEXNOTE_WEB_DIR})
target_link_options(hexnote_web PRIVATE
  -fexceptions
  -sMODULARIZE=1
  -sEXPORT_NAME=createHexnote
  -sENVIRONMENT=worker
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=_hexnoteOpen,_hexnoteClose,_hexnoteOpened,_hexnoteListing,_hexnoteStrings,_hexnoteFailure,_hexnoteOutcomeName,_hexnoteBytes,_hexnoteFirstOffset,_hexnoteBinary,_hexnoteLayout,_hexnoteLineBytes,_hexnotePairSpans,_hexnoteStringBytes,_hexnoteShapeNames,_hexnotePresetNames,_hexnoteChoice,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=HEAPU8,HEAP32,UTF8ToString,stringToUTF8,lengthBytesUTF8)

# The page and the worker's script, beside what they load.
set(HEXNOTE_WEB_PAGES)
foreach(page index.html worker.js)
  add_custom_command(OUTPUT ${HEXNOTE_WEB_DIR}/${page}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${page} ${HEXNOTE_WEB_DIR}/${page}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${page})
  list(APPEND HEXNOTE_WEB_PAGES ${HEXNOTE_WEB_DIR}/${page})
endforeach()
add_custom_target(hexnote_web_pages ALL DEPENDS ${HEXNOTE_WEB_PAGES})
