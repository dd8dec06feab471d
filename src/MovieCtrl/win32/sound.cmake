# Wave output: the mixer on the wave device and its mixing thread.
target_sources(moviehost PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SNativeSound.cpp)
