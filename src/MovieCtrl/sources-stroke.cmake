target_sources(moviecore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SStroker.cpp)
