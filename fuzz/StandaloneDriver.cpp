// Runs a fuzz target without libFuzzer, so that the ordinary build keeps every target
// compiling and exercised: each input file given (files, or every file of the folders
// given), then mutations of them, the same ones for the same seed.
//
//   target [--runs=N] [--seed=S] [--max-len=L] [--keep=FILE] PATH...
//
// --keep writes each input to FILE before it runs, so after a crash FILE holds it.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Reads the command line into a corpus of byte strings, then passes inputs to the linked target
// one at a time in this process: an empty one, the corpus in order, then the mutations. Mutator
// builds each mutation from a copy of a corpus entry, drawing all its choices from one seeded
// generator. The same seed, length limit and corpus order therefore give the same inputs. The
// target reports a fault by ending the process, so its return value is ignored.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Weak, so its address is null when the target defines no such function; main tests it before
// calling.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pieces that the readers under test give meaning to: markup, escapes, frame syncs.
const char* const kTokens[] = {
    "<",      ">",      "</",   "/>",    "\"",       "'",        "=",        "&",      "&amp;",
    "&#",     "&#x",    ";",    "%",     "%u",       "%2",       "+",        "xmlns=", "xmlns:",
    "<b>",    "</b>",   "<bi>", "<i>",   "<font ",   "<br>",     "\r\n",     "]]>",    "<![CDATA[",
    "<song ", "<track", "url=", "name=", "\xFF\xFB", "\xFF\xFD", "\xFF\xF3", "ID3",    "TAG",
    "Xing",   "Info",   "LAME", "[\"",   "\"]",      "\\u",      "\x00",     "\xC3",   "\xF0\x9F",
};

class Mutator {
 public:
  Mutator(std::uint64_t seed, std::size_t maxLen) : rng_(seed), maxLen_(maxLen) {}

  // One to four changes may build on each other. Steps can overshoot the limit, so the length is
  // cut only at the end. An empty corpus starts from no bytes.
  Bytes next(const std::vector<Bytes>& corpus) {
    Bytes b = corpus.empty() ? Bytes() : corpus[below(corpus.size())];
    int steps = 1 + static_cast<int>(below(4));
    for (int i = 0; i < steps; ++i) mutate(b, corpus);
    if (b.size() > maxLen_) b.resize(maxLen_);
    return b;
  }

 private:
  // Plain modulo, because the standard distributions may give other numbers on another library.
  // Zero yields 0 without a draw.
  std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(rng_() % n) : 0; }

  void mutate(Bytes& b, const std::vector<Bytes>& corpus) {
    // May equal the size, which makes inserting at the end possible.
    std::size_t at = below(b.size() + 1);
    switch (below(7)) {
      case 0:  // flip a bit
        if (!b.empty()) b[below(b.size())] ^= static_cast<std::uint8_t>(1u << below(8));
        break;
      case 1:  // any byte
        if (!b.empty()) b[below(b.size())] = static_cast<std::uint8_t>(rng_());
        break;
      case 2: {  // a token
        const char* t = kTokens[below(std::size(kTokens))];
        // The token that is a lone zero byte has length 0 for strlen; the minimum of 1 still
        // inserts that byte.
        std::size_t n = std::max<std::size_t>(std::strlen(t), 1);
        b.insert(b.begin() + static_cast<long>(at), t, t + n);
        break;
      }
      case 3: {  // cut a stretch
        // Stops at the end: with 10 bytes, at 7 and a drawn length of 20, n is 3. At the very end
        // n is 0 and nothing goes.
        std::size_t n = std::min(b.size() - std::min(at, b.size()), below(64) + 1);
        b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
        break;
      }
      case 4: {  // repeat a stretch
        if (b.empty()) break;
        std::size_t from = below(b.size()), n = std::min(b.size() - from, below(256) + 1);
        // A copy, since inserting into b invalidates iterators into it.
        Bytes piece(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
        for (std::size_t k = below(8) + 1; k > 0 && b.size() < maxLen_; --k)
          b.insert(b.begin() + static_cast<long>(at), piece.begin(), piece.end());
        break;
      }
      case 5: {  // splice in part of another input
        if (corpus.empty()) break;
        const Bytes& o = corpus[below(corpus.size())];
        if (o.empty()) break;
        std::size_t from = below(o.size()), n = std::min(o.size() - from, below(512) + 1);
        b.insert(b.begin() + static_cast<long>(at), o.begin() + static_cast<long>(from),
                 o.begin() + static_cast<long>(from + n));
        break;
      }
      default:  // cut the end
        if (!b.empty()) b.resize(below(b.size()));
        break;
    }
  }

  std::mt19937_64 rng_;
  std::size_t maxLen_;
};

// Matches only the form name=value and leaves value alone otherwise; a bare --runs is then taken
// for a path.
bool option(const std::string& arg, const char* name, std::string& value) {
  std::string prefix = std::string(name) + "=";
  if (arg.rfind(prefix, 0) != 0) return false;
  value = arg.substr(prefix.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before the arguments are read, so the target can change them first.
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  long runs = 2000;
  std::uint64_t seed = 1;
  // Bounds the mutations only; corpus files run at full length.
  std::size_t maxLen = 1 << 16;
  std::string keep;
  std::vector<Bytes> corpus;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i], v;
    if (option(arg, "--runs", v)) {
      runs = std::atol(v.c_str());
    } else if (option(arg, "--seed", v)) {
      seed = std::strtoull(v.c_str(), nullptr, 10);
    } else if (option(arg, "--max-len", v)) {
      maxLen = static_cast<std::size_t>(std::atol(v.c_str()));
    } else if (option(arg, "--keep", v)) {
      keep = v;
    } else if (std::filesystem::is_directory(arg)) {
      std::vector<std::filesystem::path> files;
      for (const auto& e : std::filesystem::directory_iterator(arg))
        if (e.is_regular_file()) files.push_back(e.path());
      // Mutations pick corpus entries by index, and a folder lists its files in no fixed order.
      std::sort(files.begin(), files.end());  // the same order every time
      for (const auto& f : files) corpus.push_back(readFile(f));
    } else if (std::filesystem::is_regular_file(arg)) {
      corpus.push_back(readFile(arg));
    } else {
      std::cerr << argv[0] << ": no such input or option: " << arg << "\n";
      return 2;
    }
  }
  auto run = [&](const Bytes& input) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // target can crash.
    if (!keep.empty())
      std::ofstream(keep, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(input.data()),
                 static_cast<std::streamsize>(input.size()));
    LLVMFuzzerTestOneInput(input.data(), input.size());
  };
  auto start = std::chrono::steady_clock::now();
  run(Bytes());
  for (const Bytes& input : corpus) run(input);
  Mutator mutator(seed, maxLen);
  for (long i = 0; i < runs; ++i) run(mutator.next(corpus));
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << argv[0] << ": " << corpus.size() << " corpus inputs and " << runs
            << " mutations (seed " << seed << ") in " << secs << " s, no fault\n";
  return 0;
}
