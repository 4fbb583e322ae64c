// Build-time writer of the manual page and the bash completion of
// avrestore-cli from its option table:
//   cli-docs man TEMPLATE OUTPUT   (the template's line "@OPTIONS@" replaced)
//   cli-docs bash OUTPUT
#include "restore/app/CliOptions.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {
bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}
}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "bash" && argc == 3) return WriteText(argv[2], CliBashCompletion()) ? 0 : 1;
  if (what == "man" && argc == 4) {
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    std::string text = page.str();
    const std::string mark = "@OPTIONS@\n";
    const size_t at = text.find(mark);
    if (!in || at == std::string::npos) {
      std::fprintf(stderr, "cli-docs: no %s line in %s\n", "@OPTIONS@", argv[2]);
      return 1;
    }
    text.replace(at, mark.size(), CliManualOptions());
    return WriteText(argv[3], text) ? 0 : 1;
  }
  std::fputs("usage: cli-docs man TEMPLATE OUTPUT | cli-docs bash OUTPUT\n", stderr);
  return 2;
}
