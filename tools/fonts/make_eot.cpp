// make_eot: TrueType font in, Embedded OpenType with MicroType Express compression out.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include <fmt/format.h>

#include "eot.h"
#include "mtx.h"

namespace {

using tarnwick::fonts::Bytes;

// Reads the entire file as raw bytes; an empty file gives an empty result.
Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(fmt::format("cannot open {}", path.string()));
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Written beside the target and renamed, so a failure never leaves a partial file behind.
void write_file(const std::filesystem::path& path, const Bytes& data) {
  // The temporary file sits beside the target, so the rename replaces the target in place; a
  // leftover ".part" file is truncated.
  const auto temporary = std::filesystem::path(path.string() + ".part");
  bool written = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // A stream that failed to open or write stays failed, so the flush result covers every earlier
    // step.
    written = static_cast<bool>(out.flush());
  }
  if (!written) {
    std::error_code ignored;
    // Removal errors are ignored so that the write failure is the error that gets reported.
    std::filesystem::remove(temporary, ignored);
    throw std::runtime_error(fmt::format("cannot write {}", path.string()));
  }
  // A failing rename throws std::filesystem::error, which main's handler catches.
  std::filesystem::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarnwick::fonts;
  bool greedy = false;
  std::vector<std::string_view> files;
  // Every argument except --greedy counts as a file in the order given, and the flag may appear
  // anywhere.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--greedy") {
      greedy = true;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) {
    fmt::print(stderr, "usage: make_eot [--greedy] FONT.ttf OUT.eot\n");
    return 2;
  }
  try {
    const Bytes ttf = read_file(files[0]);
    // The EOT header is built from the original TrueType bytes, while the compressed data becomes
    // the payload and also supplies the reported size.
    const Bytes mtx = mtx_compress(ttf, greedy ? LzcompSearch::kGreedy : LzcompSearch::kOptimal);
    write_file(files[1], write_eot(eot_header_for(ttf), mtx));
    fmt::print("{}: {} bytes of MicroType Express data\n", files[1], mtx.size());
  } catch (const std::exception& e) {
    fmt::print(stderr, "make_eot: {}: {}\n", files[0], e.what());
    return 1;
  }
  return 0;
}
