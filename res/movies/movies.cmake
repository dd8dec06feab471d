# The installer's movies, built from the sources in this folder. Resource targets that include
# movies.rc add MOVIES_RC_INCLUDE_DIRS to their include path and depend on installer_movies.
set(MOVIES_DIR ${CMAKE_CURRENT_BINARY_DIR}/movies)
set(MOVIES_SRC ${CMAKE_CURRENT_LIST_DIR})
set(MOVIE_FILES ${MOVIES_DIR}/start.swf ${MOVIES_DIR}/install.swf)
add_custom_command(OUTPUT ${MOVIE_FILES}
  COMMAND ${SYSTEM_PYTHON} ${MOVIES_SRC}/make_movies.py ${MOVIES_DIR}
  DEPENDS ${MOVIES_SRC}/make_movies.py ${MOVIES_SRC}/art.py ${MOVIES_SRC}/sounds.py ${CMAKE_SOURCE_DIR}/tools/swfwriter/swfwriter.py
  COMMENT "Building the installer's movies")
add_custom_target(installer_movies DEPENDS ${MOVIE_FILES})
set(MOVIES_RC_INCLUDE_DIRS ${MOVIES_SRC} ${MOVIES_DIR} CACHE INTERNAL "")
set(MOVIES_RC_FILES ${MOVIE_FILES} ${MOVIES_SRC}/movies.rc CACHE INTERNAL "")
