// Command-line front end of the restore engine, for scripts and machines
// without a display.
#include <cstdio>
#include <cstring>

static void PrintHelp() {
  std::printf("Usage: avrestore-cli [options]\n"
              "  --version   print the program version\n"
              "  --help      show this text\n");
}

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintHelp();
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("avrestore-cli\n");
      return 0;
    }
  }
  PrintHelp();
  return 2;
}
