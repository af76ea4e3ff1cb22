target_sources(gfx_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/util_numeric_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/util_random_test.cpp
)
target_sources(gfx_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/mouse_test.cpp)
