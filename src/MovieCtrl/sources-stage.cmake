# Stage, display list, shape building and the object walks.
target_sources(moviecore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SStage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SStageDamage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SStageButtons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDisplayList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SShapeParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SShapeBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SShapeBuilderWalk.cpp)
