// Program entry: hands over to the start-up module.
#include <cstdio>

int main(int argc, char** argv) {
  std::puts("vantorel: start-up is not wired yet");
  return 0;
}
