#pragma once
// One category of coloring pages, in the order the gallery shows them.
#include <memory>
#include <string>
#include <vector>

#include "paintkit/PageConfiguration.h"

class DrawMenuCategory {
 public:
  std::string Name;
  std::vector<std::shared_ptr<paintkit::PageConfiguration>> Pages;
};
