# Anti-aliased rows, bitmap fills and the colour caches of the rasterizer.
target_sources(moviecore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SRasterAA.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SBitmapFill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SColorCache.cpp)
