#include <cstdio>

int main() {
  std::puts("wimbly");
  return 0;
}
