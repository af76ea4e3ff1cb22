target_sources(gfx_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/palette_registers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fade_test.cpp
)
