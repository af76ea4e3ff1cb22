target_sources(gfx_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/copy_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/copy_equivalence_test.cpp
)
