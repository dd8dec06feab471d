# The player core: levels, streams, the frame loop, control commands, view and paint.
target_sources(moviecore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SPlayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SPlayerStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SPlayerFrames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SPlayerControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SPlayerView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SPlayerStage.cpp)
