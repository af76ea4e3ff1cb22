target_sources(gfx_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/pcx_directory_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pcx_header_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pcx_interop_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pcx_trasp_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rle_equivalence_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sprite_test.cpp
)
