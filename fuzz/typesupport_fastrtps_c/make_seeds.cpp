// Writes the fuzzer's seed corpus: per structure and fill pass one file, its
// table index modulo 256 followed by the encoding of a message filled with
// content (sequences of one to three elements, empty, or mixed).
//   fuzz_cdr_c_seeds DIR
#include <cstdio>
#include <string>
#include <vector>

#include "fastcdr/Cdr.h"
#include "fastcdr/FastBuffer.h"
#include "fuzz_table.hpp"

int main(int argc, char ** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const auto & table = fuzz_structures();
  for (size_t pass = 0; pass < test_fill_pass_count; ++pass)
  for (size_t i = 0; i < table.size(); ++i) {
    const FuzzStructure & s = table[i];
    void * message = s.entry->create();
    if (!message || !s.entry->fill_with(message, static_cast<uint32_t>(i), test_fill_passes[pass].lengths)) {
      std::fprintf(stderr, "cannot fill %s\n", s.entry->c_name);
      return 1;
    }
    eprosima::fastcdr::FastBuffer buffer;
    eprosima::fastcdr::Cdr cdr(buffer);
    if (!s.callbacks->cdr_serialize(message, cdr)) {
      std::fprintf(stderr, "cannot serialize %s\n", s.entry->c_name);
      return 1;
    }
    s.entry->destroy(message);
    const std::string path =
      std::string(argv[1]) + "/" + s.entry->c_name + "." + test_fill_passes[pass].name;
    std::FILE * f = std::fopen(path.c_str(), "wb");
    if (!f) {
      std::perror(path.c_str());
      return 1;
    }
    // the selector byte, then the encoding with its own alignment origin
    std::fputc(static_cast<int>(i % 256), f);
    std::fwrite(buffer.getBuffer(), 1, cdr.getSerializedDataLength(), f);
    std::fclose(f);
  }
  return 0;
}
