# Movie intake, tag reading, the character dictionary and bitmap decoding.
target_sources(moviecore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SBitReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CJpegDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SCharDef.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SPixmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/STimeline.cpp)
target_link_libraries(moviecore PUBLIC dep::jpeg dep::zlib)
