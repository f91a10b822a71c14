// Placeholder entry point until the window shell lands.
#include <iostream>

int main() {
  std::cerr << "quorvane: the window is not built yet\n";
  return 1;
}
