#include <gtest/gtest.h>
TEST(GalleryPlaceholder, Builds) {}
