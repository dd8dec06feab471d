# Build-wide settings and helpers shared by every directory.

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(PROJECT_WIN32 ON)
else()
  set(PROJECT_WIN32 OFF)
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Generators that need PIL or fontTools use Debian's interpreter, not the one first on PATH.
find_program(SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT SYSTEM_PYTHON)
  set(SYSTEM_PYTHON ${Python3_EXECUTABLE})
endif()

if(PROJECT_WIN32)
  # Unicode program; the Windows runtime's printf family (where %s in a wide format is a wide string).
  add_compile_definitions(UNICODE _UNICODE __USE_MINGW_ANSI_STDIO=0 _WIN32_WINNT=0x0601 WINVER=0x0601)
  # SSE arithmetic keeps doubles bit-identical with the native build.
  if(MINGW_ARCH STREQUAL "i686")
    add_compile_options(-msse2 -mfpmath=sse)
  endif()
  add_link_options(-static -static-libgcc -static-libstdc++)

  # Tests run under Wine through a wrapper with a private prefix inside the build tree.
  set(PROJECT_WINE_STATE ${CMAKE_BINARY_DIR}/wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine-run;${PROJECT_WINE_STATE})

  # Cross-built static libraries made by tools/setup.
  set(DEPS_PREFIX ${CMAKE_SOURCE_DIR}/.cache/deps/${MINGW_ARCH} CACHE PATH "Cross-built dependency prefix")
  if(NOT EXISTS ${DEPS_PREFIX}/lib/libjpeg.a OR NOT EXISTS ${DEPS_PREFIX}/lib/libminizip.a)
    message(FATAL_ERROR "Cross-built dependencies missing in ${DEPS_PREFIX}: run tools/setup first")
  endif()
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
  add_library(dep_jpeg STATIC IMPORTED GLOBAL)
  set_target_properties(dep_jpeg PROPERTIES IMPORTED_LOCATION ${DEPS_PREFIX}/lib/libjpeg.a
                        INTERFACE_INCLUDE_DIRECTORIES ${DEPS_PREFIX}/include)
  add_library(dep_minizip STATIC IMPORTED GLOBAL)
  set_target_properties(dep_minizip PROPERTIES IMPORTED_LOCATION ${DEPS_PREFIX}/lib/libminizip.a
                        INTERFACE_INCLUDE_DIRECTORIES ${DEPS_PREFIX}/include
                        INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
  add_library(dep::jpeg ALIAS dep_jpeg)
  add_library(dep::minizip ALIAS dep_minizip)
else()
  find_package(ZLIB REQUIRED)
  find_package(JPEG REQUIRED)
  add_library(dep::jpeg ALIAS JPEG::JPEG)
endif()
add_library(dep::zlib ALIAS ZLIB::ZLIB)

if(PROJECT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(PROJECT_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings for our own code (called after third-party directories are added).
macro(project_warnings)
  add_compile_options(-Wall -Wextra -Werror)
  # g++ 12 at -O2/-O3 reports false stringop-overflow and array-bounds warnings inside
  # std::vector's own code; keep them visible but let them not fail an optimised build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-error=stringop-overflow -Wno-error=array-bounds)
  endif()
endmacro()

# project_add_gtest(NAME SOURCES src... [LIBS lib...] [LABELS l...] [PROPERTIES k v ...])
# One GoogleTest executable; each test case becomes a CTest test (discovered when tests run,
# so a Windows executable is listed under Wine, never at build time).
function(project_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  if(PROJECT_FUZZ)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(PROJECT_WIN32)
    set(label win32)
  else()
    set(label native)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  # Labels and properties go on after discovery: a list passed through the discovery properties
  # loses its separators and ends up as property names. A value runs from its property name to the
  # next known name, so RESOURCE_LOCK a b (or "a;b") locks both.
  set(known_keys COST DEPENDS DISABLED ENVIRONMENT FAIL_REGULAR_EXPRESSION FIXTURES_CLEANUP
      FIXTURES_REQUIRED FIXTURES_SETUP PASS_REGULAR_EXPRESSION PROCESSORS RESOURCE_LOCK RUN_SERIAL
      SKIP_REGULAR_EXPRESSION SKIP_RETURN_CODE TIMEOUT WILL_FAIL WORKING_DIRECTORY)
  set(props "LABELS \"${label};${T_LABELS}\"")
  set(key "")
  set(value "")
  foreach(item IN LISTS T_PROPERTIES)
    if(item IN_LIST known_keys)
      if(key)
        string(APPEND props " ${key} \"${value}\"")
      endif()
      set(key ${item})
      set(value "")
    elseif(NOT key)
      message(FATAL_ERROR "project_add_gtest(${name}): '${item}' is not a test property this function knows")
    elseif(value STREQUAL "")
      set(value "${item}")
    else()
      set(value "${value};${item}")
    endif()
  endforeach()
  if(key)
    string(APPEND props " ${key} \"${value}\"")
  endif()
  set(props_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${props_file}
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ${props})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props_file})
endfunction()

# project_add_fuzzer(NAME SOURCES src... [LIBS lib...]): a libFuzzer target (fuzz preset only).
function(project_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT PROJECT_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
