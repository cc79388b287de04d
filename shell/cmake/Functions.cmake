# The CMake functions the shell and programs on it build with.
include(${CMAKE_CURRENT_LIST_DIR}/EmbedScripts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/EmbedFrontend.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/LoadingLook.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/UnitTest.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/FuzzTarget.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/WebProcess.cmake)
